#include "engine/demodatabase.h"

#include "engine/engineerror.h"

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
    if (QFileInfo::exists(path))
        return;
    QFile seedFile(seed);
    if (!seedFile.open(QIODevice::ReadOnly))
        throw EngineError(QStringLiteral("The demo database seed %1 is missing.").arg(seed));
    const QString script = QString::fromUtf8(seedFile.readAll());
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw EngineError(QStringLiteral("Unable to create the folder of %1").arg(path));
    // Built under a temporary name, so an interrupted run leaves no half file.
    const QString temp = path + QStringLiteral(".part");
    QFile::remove(temp);
    const QString name = QStringLiteral("vantelo-demo-seed");
    QString error;
    {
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
                if (line.trimmed().startsWith(QLatin1String("--")))
                    continue;
                statement += line + QLatin1Char('\n');
                if (!line.trimmed().endsWith(QLatin1Char(';')))
                    continue;
                if (!q.exec(statement)) {
                    error = q.lastError().text();
                    break;
                }
                statement.clear();
            }
            if (error.isEmpty())
                db.commit();
            q = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty() || !QFile::rename(temp, path)) {
        QFile::remove(temp);
        throw EngineError(
            QStringLiteral("Unable to create the demo database %1: %2").arg(path, error));
    }
}
