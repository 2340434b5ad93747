/*
 * Converts between ODBC value structures and the text the store keeps: dates and timestamps become
 * "yyyy-mm-dd hh:mm:ss[.f]" text, such text parses back into a timestamp structure, psqlODBC's
 * zoneless timestamps get their offset back, UTF-16 driver text becomes UTF-8, and short words are
 * read as booleans. The formatters write into a caller's QByteArray, so one buffer can serve many
 * rows. Two local helpers do the digits: one appends with sign and zero padding, the other writes
 * a fixed width in place.
 */
#include "engine/odbcvalues.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>
#include <cstring>

namespace {

// Digits are gathered least significant first, then emitted in reverse after the sign and padding
// zeros; (-5, 4) gives "-0005", and (12345, 2) gives "12345" since width is only a minimum.
void appendDigits(QByteArray& out, int value, int width) {
    char digits[16];
    int n = 0;
    unsigned v = unsigned(value < 0 ? -value : value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0)
        out += '-';
    for (int i = n; i < width; ++i)
        out += '0';
    while (n)
        out += digits[--n];
}

// Writes exactly width digits from right to left and returns the position after them; higher
// digits are dropped, so callers check the range first.
char* putDigits(char* o, unsigned v, int width) {
    for (int i = width - 1; i >= 0; --i) {
        o[i] = char('0' + v % 10);
        v /= 10;
    }
    return o + width;
}

} // namespace

namespace OdbcValues {

// Canonical text of a timestamp: the fraction to the microsecond as the
// server sends it, or to the nanosecond when it has more.
void stampText(const SQL_TIMESTAMP_STRUCT& t, QByteArray& out) {
    // Only here can putDigits keep every digit: a four-digit year and a fraction below one second;
    // 32 bytes hold 19 characters, a dot and nine digits.
    if (t.year >= 0 && t.year <= 9999 && t.fraction < 1000000000) {
        // The common case without allocations: one pass over a fixed buffer.
        out.resize(32);
        char* o = out.data();
        o = putDigits(o, unsigned(t.year), 4);
        *o++ = '-';
        o = putDigits(o, t.month, 2);
        *o++ = '-';
        o = putDigits(o, t.day, 2);
        *o++ = ' ';
        o = putDigits(o, t.hour, 2);
        *o++ = ':';
        o = putDigits(o, t.minute, 2);
        *o++ = ':';
        o = putDigits(o, t.second, 2);
        if (t.fraction) {
            // Whole microseconds print as six digits, otherwise nine, and trailing zeros are then
            // cut: 120000000 gives ".12", and 1500 gives ".0000015".
            const bool micro = t.fraction % 1000 == 0;
            *o++ = '.';
            char* f = o;
            o = putDigits(o, micro ? t.fraction / 1000 : t.fraction, micro ? 6 : 9);
            while (o > f && o[-1] == '0')
                --o;
        }
        // Shrinks the buffer to what was written.
        out.resize(o - out.constData());
        return;
    }
    // Years outside 0..9999 take the appending path; dateText clears out first, so the result
    // starts fresh.
    dateText({t.year, t.month, t.day}, out);
    out += ' ';
    appendDigits(out, t.hour, 2);
    out += ':';
    appendDigits(out, t.minute, 2);
    out += ':';
    appendDigits(out, t.second, 2);
    if (t.fraction) {
        const bool micro = t.fraction % 1000 == 0;
        QByteArray f;
        appendDigits(f, int(micro ? t.fraction / 1000 : t.fraction), micro ? 6 : 9);
        while (f.endsWith('0'))
            f.chop(1);
        out += '.';
        out += f;
    }
}

// Replaces out's contents on both paths: a fixed ten-byte write, or clear and append for years
// that need a sign or more digits.
void dateText(const SQL_DATE_STRUCT& d, QByteArray& out) {
    if (d.year >= 0 && d.year <= 9999) {
        out.resize(10);
        char* o = out.data();
        o = putDigits(o, unsigned(d.year), 4);
        *o++ = '-';
        o = putDigits(o, d.month, 2);
        *o++ = '-';
        putDigits(o, d.day, 2);
        return;
    }
    out.clear();
    appendDigits(out, d.year, 4);
    out += '-';
    appendDigits(out, d.month, 2);
    out += '-';
    appendDigits(out, d.day, 2);
}

// "yyyy-mm-dd[ hh:mm:ss[.fffffffff]]"; false for anything else (infinity, BC).
bool parseStamp(const QByteArray& text, SQL_TIMESTAMP_STRUCT& t, bool dateOnly) {
    // Static, so compiled once; a space or "T" separates the optional time, and the fraction takes
    // 1 to 9 digits.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?)?$"));
    const auto m = re.match(QString::fromLatin1(text.trimmed()));
    // With dateOnly, any time part makes the text invalid.
    if (!m.hasMatch() || (dateOnly && m.capturedLength(4) > 0))
        return false;
    t = {};
    t.year = SQLSMALLINT(m.captured(1).toInt());
    t.month = SQLUSMALLINT(m.captured(2).toInt());
    t.day = SQLUSMALLINT(m.captured(3).toInt());
    t.hour = SQLUSMALLINT(m.captured(4).toInt());
    t.minute = SQLUSMALLINT(m.captured(5).toInt());
    t.second = SQLUSMALLINT(m.captured(6).toInt());
    const QString f = m.captured(7);
    // Right-padding to nine digits gives nanoseconds: ".5" becomes 500000000.
    t.fraction = f.isEmpty() ? 0 : (f + QString(9 - f.size(), QLatin1Char('0'))).toUInt();
    return true;
}

// psqlODBC gives a timestamp with time zone as the session's wall time
// without the offset; the offset of that time in the session's zone is put
// back, as the server writes it ("+00", "-03", "+05:30"). Nothing is added
// when the zone is unknown or the text is not a plain timestamp.
void withOffset(QByteArray& text, const QTimeZone& zone) {
    // Needs at least "yyyy-mm-dd hh:mm:ss" with the dash and space in place.
    if (!zone.isValid() || text.size() < 19 || text[4] != '-' || text[10] != ' ')
        return;
    const QDate date = QDate::fromString(QString::fromLatin1(text.left(10)), Qt::ISODate);
    const QTime time = QTime::fromString(QString::fromLatin1(text.mid(11, 8)), Qt::ISODate);
    if (!date.isValid() || !time.isValid())
        return;
    const int offset = QDateTime(date, time, zone).offsetFromUtc();
    const int a = std::abs(offset);
    // Hours are always written, and minutes and seconds only when nonzero: -10800 gives "-03", and
    // 19800 gives "+05:30".
    text += offset < 0 ? '-' : '+';
    appendDigits(text, a / 3600, 2);
    if (a % 3600) {
        text += ':';
        appendDigits(text, a % 3600 / 60, 2);
        if (a % 60) {
            text += ':';
            appendDigits(text, a % 60, 2);
        }
    }
}

// UTF-16 from the driver to the store's UTF-8.
QString fromWide(const SQLWCHAR* p, qsizetype chars) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(p), chars);
}

// Three bytes per unit is the most needed, since a surrogate pair is two units for four bytes; an
// unpaired surrogate is encoded as it stands.
void utf8FromWide(const SQLWCHAR* p, qsizetype units, QByteArray& out) {
    out.resize(units * 3);
    char* o = out.data();
    for (qsizetype i = 0; i < units; ++i) {
        unsigned c = p[i];
        if (c < 0x80) {
            *o++ = char(c);
            continue;
        }
        // A high and a low surrogate become one code point: D83D DE00 gives 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unsigned(p[i + 1]) - 0xDC00);
            ++i;
        }
        if (c < 0x800) {
            *o++ = char(0xC0 | c >> 6);
        } else if (c < 0x10000) {
            *o++ = char(0xE0 | c >> 12);
            *o++ = char(0x80 | (c >> 6 & 0x3F));
        } else {
            *o++ = char(0xF0 | c >> 18);
            *o++ = char(0x80 | (c >> 12 & 0x3F));
            *o++ = char(0x80 | (c >> 6 & 0x3F));
        }
        *o++ = char(0x80 | (c & 0x3F));
    }
    out.resize(o - out.constData());
}

bool trueText(const char* p, SQLLEN n) {
    if (n == 1) {
        // OR with 0x20 lowercases ASCII letters, so one character is true for '1', t, y or s in
        // either case.
        const char c = char(*p | 0x20);
        return *p == '1' || c == 't' || c == 'y' || c == 's';
    }
    while (n > 0 && (*p == ' ' || *p == '\t')) {
        ++p;
        --n;
    }
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t'))
        --n;
    // The zeroed fifth byte keeps the word terminated for strcmp; after trimming, "TRUE" matches
    // and anything over four characters, such as "false", is false.
    char word[5] = {};
    if (n <= 0 || n > 4)
        return false;
    for (SQLLEN i = 0; i < n; ++i)
        word[i] = char(p[i] | 0x20);
    for (const char* yes : {"1", "t", "true", "y", "yes", "s", "sim", "on"})
        if (std::strcmp(word, yes) == 0)
            return true;
    return false;
}

// All n bytes are checked; no terminator is needed.
bool isUtf8(const char* text, SQLLEN n) { return QByteArrayView(text, qsizetype(n)).isValidUtf8(); }

} // namespace OdbcValues
