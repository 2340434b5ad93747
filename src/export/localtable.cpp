/*
 * Works out a local table's effective type, its file path and whether its name can serve as a file
 * name. The type comes from the export format table's entry for the table's type and name, and
 * that type's default extension completes a name given without one.
 */
#include "export/localtable.h"

#include "engine/engineerror.h"
#include "export/exportformats.h"
#include "platform/filenames.h"

#include <QDir>
#include <QFileInfo>

TTableType TTable::effectiveType() const {
    return *ExportFormats::byTable(m_tableType, m_tableName).table;
}

QString TTable::filePath() const {
    QString name = FileNames::effective(m_tableName);
    // A name that ends in a dot keeps no extension: "orders." stays as it is, while "orders"
    // becomes "orders." plus the type's default extension.
    if (QFileInfo(name).suffix().isEmpty() && !name.endsWith(QLatin1Char('.')))
        name += QLatin1Char('.') + ExportFormats::byTable(effectiveType()).file.defaultExt;
    // Absolute names, and any name when no folder is set, are used on their own; otherwise the
    // name is joined to the folder.
    if (QDir::isAbsolutePath(name) || m_databaseName.isEmpty())
        return QDir::cleanPath(name);
    return QDir::cleanPath(QDir(QDir::fromNativeSeparators(m_databaseName)).filePath(name));
}

void TTable::checkName() const {
    const QString name = FileNames::effective(m_tableName);
    const QString base = QFileInfo(name).completeBaseName();
    static const QString forbidden = QStringLiteral("<>:\"|?*");
    // A name is rejected when its base is blank or it ends in a dot, and also when any character
    // of its file-name part is below 32 or is one of the characters listed above.
    bool bad = base.trimmed().isEmpty() || name.endsWith(QLatin1Char('.'));
    for (const QChar c : QFileInfo(name).fileName())
        if (c.unicode() < 32 || forbidden.contains(c))
            bad = true;
    if (bad)
        throw EngineError(QStringLiteral("Invalid table name: \"%1\".").arg(m_tableName));
}
