/*
 * Builds the demo SQLite file from a seed script, once. ensureCreated reads the seed and runs it
 * into a temporary ".part" file through a named Qt SQL connection, inside one transaction. It then
 * renames that file to the final path. On any failure the temporary file is removed and
 * EngineError is raised.
 */
#include "engine/demodatabase.h"

#include "engine/engineerror.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

QString DemoDatabase::path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/vantelo/demo.db");
}

void DemoDatabase::ensureCreated(const QString& path, const QString& seed) {
    // An existing file is kept as it is and the seed is not read.
    if (QFileInfo::exists(path))
        return;
    QFile seedFile(seed);
    if (!seedFile.open(QIODevice::ReadOnly))
        throw EngineError(QStringLiteral("Não foi possível criar a base de demonstração: falta "
                                         "o arquivo de origem %1 (%2).")
                              .arg(seed, seedFile.errorString()));
    const QString script = QString::fromUtf8(seedFile.readAll());
    const QString folderFailure = Folders::make(QFileInfo(path).absolutePath());
    if (!folderFailure.isEmpty())
        throw EngineError(folderFailure);
    // Built under a temporary name, so an interrupted run leaves no half file.
    const QString temp = path + QStringLiteral(".part");
    // A leftover from an interrupted run is removed, so the seed always starts on an empty file.
    QFile::remove(temp);
    const QString name = QStringLiteral("vantelo-demo-seed");
    QString error;
    {
        // A connection of its own name leaves Qt's default connection alone; it is removed after
        // this block.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(temp);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            db.transaction();
            // The seed has one statement per line group, each ended by ';' at a line end.
            QString statement;
            for (const QString& line : script.split(QLatin1Char('\n'))) {
                // Only whole comment lines are dropped; a comment after code on a line stays in
                // the statement.
                if (line.trimmed().startsWith(QLatin1String("--")))
                    continue;
                statement += line + QLatin1Char('\n');
                // Lines gather until one ends with ';', so "CREATE TABLE t(", "a INT", ");" run as
                // one exec; trailing text without ';' never runs.
                if (!line.trimmed().endsWith(QLatin1Char(';')))
                    continue;
                if (!q.exec(statement)) {
                    error = q.lastError().text();
                    break;
                }
                statement.clear();
            }
            // After a failed statement nothing is committed, and the file is removed below.
            if (error.isEmpty())
                db.commit();
            // The query and the database handle must be released before removeDatabase, or Qt
            // still sees the connection in use.
            q = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    QFile built(temp);
    // QFile::rename does not overwrite, so a file that appeared at path in the meantime makes this
    // fail.
    if (error.isEmpty() && !built.rename(path))
        error = built.errorString();
    if (!error.isEmpty()) {
        QFile::remove(temp);
        throw EngineError(QStringLiteral("Não foi possível criar a base de demonstração %1: %2")
                              .arg(QDir::toNativeSeparators(path), error));
    }
}
