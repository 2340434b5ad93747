#include "app/version.h"

#include "platform/appinfo.h"

#include <algorithm>

namespace {

Identity& loaded() {
    static Identity id = makeIdentity();
    return id;
}

// Character by character, so positions in the copy match the original.
QString upperCopy(const QString& text) {
    QString copy = text;
    for (QChar& c : copy)
        c = c.toUpper();
    return copy;
}

} // namespace

QString Identity::majorPart() const { return VersionCode.left(1); }

QString Identity::minorPart() const {
    return VersionCode.size() < 2 ? QStringLiteral("0") : VersionCode.mid(1, 2);
}

QString Identity::splashVersionLine() const {
    return VersionPrefix + majorPart() + QLatin1Char('.') + minorPart() + QLatin1Char(' ') +
           ::BuildSuffix(BuildNumber, 2, 0);
}

QString Identity::aboutVersionLine() const {
    return QStringLiteral("Versão: %1%2.%3 %4 %5")
        .arg(VersionPrefix, majorPart(), minorPart(), ::BuildSuffix(BuildNumber, 2, 0), QString());
}

Identity makeIdentity() {
    Identity id;
    id.SystemCode = QStringLiteral("Qelvo");
    id.SystemName = QStringLiteral("Vantelo");
    id.VersionNumber = 4.1;
    id.ReleaseLetter = QStringLiteral("c");
    id.VersionPrefix = QString();
    id.VersionCode = versionCodeOf(id.VersionNumber, id.ReleaseLetter);
    id.BuildNumber = QStringLiteral("0.0.0.3");
    return id;
}

const Identity& identity() { return loaded(); }

void initIdentity() {
    loaded() = makeIdentity();
    AppInfo::setTitle(loaded().SystemName);
}

QString versionCodeOf(double versionNumber, const QString& releaseLetter) {
    // Written with the C locale: the code must not depend on the user's
    // decimal separator (nor on the locale's digits). Both separators are
    // still removed, so "4,1" would give the same code.
    QString code = QString::number(versionNumber, 'f', 1).trimmed();
    code = ReplaceAll(code, QStringLiteral("."), QString(), false);
    code = ReplaceAll(code, QStringLiteral(","), QString(), false);
    return code + releaseLetter;
}

QString ReplaceAll(const QString& text, const QString& search, const QString& replacement,
                   bool ignoreCase) {
    if (search.isEmpty())
        return text;
    // Searching on after each inserted replacement is the same as taking the
    // occurrences of the original text from left to right without overlap.
    const QString haystack = ignoreCase ? upperCopy(text) : text;
    const QString wanted = ignoreCase ? upperCopy(search) : search;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = haystack.indexOf(wanted, from, Qt::CaseSensitive);
        if (at < 0) {
            result += QStringView(text).mid(from);
            return result;
        }
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        from = at + search.size();
    }
}

QString captionText(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        else if (caption.at(i) == QLatin1Char('&'))
            continue;
        shown += caption.at(i);
    }
    return shown;
}

QString BuildSuffix(const QString& buildNumber, int parts, int mode) {
    const int p = std::clamp(parts, 1, 4);
    // The last p components when each has one digit: "0.3" of "0.0.0.3" for p = 2.
    const QString kept = buildNumber.mid(std::max(0, 8 - 2 * p));
    QString significant = kept;
    significant.remove(QLatin1Char('0')).remove(QLatin1Char('.'));
    if (significant.isEmpty())
        return QString();
    if (mode != 0)
        return kept;
    return QLatin1Char('r') + QString(kept).remove(QLatin1Char('.'));
}

QString BuildSuffix(int parts, int mode) {
    return BuildSuffix(identity().BuildNumber, parts, mode);
}
