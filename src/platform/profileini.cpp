/*
 * Edits INI files line by line, and each call rereads the whole file decoded from Windows-1252.
 * findSection gives a section's header line and the point just past its last non-blank line.
 * findKey searches only between those two lines, and both find and writeString build on that span.
 * The first section and the first key that match case-insensitively win. A write rebuilds every
 * line with CR LF endings.
 */
#include "platform/profileini.h"

#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/textcase.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

QStringList readLines(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = Cp1252::decode(file.readAll());
    // CR LF and a lone CR both become LF, so files that use either one split into the same lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line ending leaves an empty last piece; dropping it keeps each rewrite from adding a
    // blank line.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// The section name of a "[name]" line, or a null string.
QString sectionOf(const QString& line) {
    // The brackets are checked after trimming, and the name is trimmed again: "  [ Db ] " gives
    // "Db".
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

// The key of a "key=value" line, or a null string.
QString keyOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A comment line that contains '=' is not a key: "; a=1" gives a null key.
    if (eq < 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return QString();
    return line.left(eq).trimmed();
}

// First line of the section's body and the line after its last key, or -1.
struct SectionSpan {
    int header = -1;
    int end = -1; // insertion point for a new key
};

SectionSpan findSection(const QStringList& lines, const QString& section) {
    SectionSpan span;
    for (int i = 0; i < lines.size(); ++i) {
        const QString name = sectionOf(lines[i]);
        // Before the header is found, only a matching section line counts; after it, the next
        // section line of any name ends the span.
        if (span.header < 0) {
            if (!name.isNull() && TextCase::asciiEquals(name, section))
                span.header = span.end = i;
            continue;
        }
        if (!name.isNull())
            break;
        // Blank lines do not move end, so a new key lands after the last key and not after the
        // blank lines that separate sections.
        if (!lines[i].trimmed().isEmpty())
            span.end = i;
    }
    if (span.header >= 0)
        ++span.end;
    return span;
}

int findKey(const QStringList& lines, const SectionSpan& span, const QString& key) {
    for (int i = span.header + 1; i < span.end; ++i) {
        const QString k = keyOf(lines[i]);
        if (!k.isNull() && TextCase::asciiEquals(k, key))
            return i;
    }
    return -1;
}

} // namespace

QString ProfileIni::readString(const QString& section, const QString& key) const {
    return find(section, key).value_or(QString());
}

std::optional<QString> ProfileIni::find(const QString& section, const QString& key) const {
    const QStringList lines = readLines(m_fileName);
    const SectionSpan span = findSection(lines, section);
    if (span.header < 0)
        return std::nullopt;
    const int at = findKey(lines, span, key);
    if (at < 0)
        return std::nullopt;
    // The value is everything after the first '=', trimmed: "k = a=b " gives "a=b".
    QString value = lines[at].mid(lines[at].indexOf(QLatin1Char('=')) + 1).trimmed();
    // Enclosing quotes are not part of the value.
    if (value.size() >= 2 &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

void ProfileIni::writeString(const QString& section, const QString& key,
                             const QString& value) const {
    QStringList lines = readLines(m_fileName);
    const QString entry = key + QLatin1Char('=') + value;
    const SectionSpan span = findSection(lines, section);
    if (span.header < 0) {
        // A missing section is appended at the end of the file together with its one key.
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    } else if (const int at = findKey(lines, span, key); at >= 0) {
        lines[at] = entry;
    } else {
        // Inserted at end, just after the section's last non-blank line.
        lines.insert(span.end, entry);
    }
    // Written whole and swapped in, so a failed write leaves the old file.
    QSaveFile file(m_fileName);
    const QFileInfo existing(m_fileName);
    // A read-only existing file is refused here, because the write goes to a separate file that is
    // swapped in over it.
    if (existing.exists() && !existing.isWritable())
        throw AppError(QStringLiteral("Unable to write to %1").arg(m_fileName));
    QByteArray bytes;
    for (const QString& line : std::as_const(lines))
        bytes += Cp1252::encode(line) + "\r\n";
    // commit replaces the file only when the whole write succeeded; a short write or any other
    // failure throws, and the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Unable to write to %1").arg(m_fileName));
}
