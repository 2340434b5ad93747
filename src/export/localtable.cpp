#include "export/localtable.h"

#include "engine/engineerror.h"
#include "platform/filenames.h"

#include <QDir>
#include <QFileInfo>

namespace {

TTableType typeOfExtension(const QString& suffix) {
    if (suffix.compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
        return ttDBase;
    if (suffix.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
        return ttASCII;
    return ttParadox;
}

QString extensionOf(TTableType type) {
    switch (type) {
    case ttDBase:
    case ttFoxPro: return QStringLiteral("dbf");
    case ttASCII: return QStringLiteral("txt");
    default: return QStringLiteral("db");
    }
}

} // namespace

TTableType TTable::effectiveType() const {
    if (m_tableType != ttDefault)
        return m_tableType;
    return typeOfExtension(QFileInfo(FileNames::effective(m_tableName)).suffix());
}

QString TTable::filePath() const {
    QString name = FileNames::effective(m_tableName);
    if (QFileInfo(name).suffix().isEmpty() && !name.endsWith(QLatin1Char('.')))
        name += QLatin1Char('.') + extensionOf(effectiveType());
    if (QDir::isAbsolutePath(name) || m_databaseName.isEmpty())
        return QDir::cleanPath(name);
    return QDir::cleanPath(QDir(QDir::fromNativeSeparators(m_databaseName)).filePath(name));
}

void TTable::checkName() const {
    const QString name = FileNames::effective(m_tableName);
    const QString base = QFileInfo(name).completeBaseName();
    static const QString forbidden = QStringLiteral("<>:\"|?*");
    bool bad = base.trimmed().isEmpty() || name.endsWith(QLatin1Char('.'));
    for (const QChar c : QFileInfo(name).fileName())
        if (c.unicode() < 32 || forbidden.contains(c))
            bad = true;
    if (bad)
        throw EngineError(QStringLiteral("Invalid table name: \"%1\".").arg(m_tableName));
}
