/*
 * Reads a TableRecord's values in the forms the local table writers store: text recoded from UTF-8
 * to Windows-1252, null booleans and integers as false and 0, numbers as sign and plain digits
 * through Digits, and dates from canonical yyyy-mm-dd text. Recoding has a fast path for ASCII and
 * for well-formed UTF-8, which looks each character up in a table built once from Cp1252::encode.
 * Any other text goes to that conversion whole.
 */
#include "export/tablevalues.h"

#include "engine/engineerror.h"
#include "engine/valuetext.h"
#include "platform/cp1252.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TableValues {

bool isNull(const TableRecord& record, int column) { return record.isNull(column); }

QByteArrayView canonical(const TableRecord& record, int column) { return record.bytes(column); }

namespace {

// The Windows-1252 byte of every character of the first plane ('?' where
// the code page has none), from the code page's own conversion.
const QByteArray& planeBytes() {
    // Built once on first use. Index c holds the byte Cp1252::encode gives for U+c. Surrogate
    // slots get the replacement character's byte, because a lone surrogate cannot be converted;
    // the fast path never reads those slots, since it rejects encoded surrogates.
    static const QByteArray table = [] {
        QString all(0x10000, Qt::Uninitialized);
        for (int c = 0; c < 0x10000; ++c)
            all[c] = QChar::isSurrogate(char32_t(c)) ? QChar(QChar::ReplacementCharacter)
                                                     : QChar(char16_t(c));
        return Cp1252::encode(all);
    }();
    return table;
}

} // namespace

QByteArray windows1252(QByteArrayView utf8) {
    const auto* s = reinterpret_cast<const uchar*>(utf8.data());
    const qsizetype n = utf8.size();
    qsizetype i = 0;
    while (i < n && s[i] < 0x80)
        ++i;
    // Plain ASCII, as most values are, is the same bytes.
    if (i == n)
        return utf8.toByteArray();
    // Anything but well-formed UTF-8 (a byte order mark included) goes the
    // long way, through Qt's reading of it.
    auto longWay = [&] { return Cp1252::encode(QString::fromUtf8(utf8)); };
    // A leading byte order mark is left to QString::fromUtf8, so the result follows Qt's handling
    // of it, not the table's.
    if (n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF)
        return longWay();
    const QByteArray& table = planeBytes();
    QByteArray out(n, Qt::Uninitialized); // never longer than the UTF-8
    char* o = out.data();
    std::memcpy(o, s, size_t(i));
    o += i;
    while (i < n) {
        const uchar b = s[i];
        if (b < 0x80) {
            *o++ = char(b);
            ++i;
            continue;
        }
        // The lead byte gives the sequence length. C0, C1, F5 to FF and stray continuation bytes
        // (80 to BF) give 0, which sends the whole value the long way.
        const int length = b >= 0xC2 && b <= 0xDF   ? 2
                           : b >= 0xE0 && b <= 0xEF ? 3
                           : b >= 0xF0 && b <= 0xF4 ? 4
                                                    : 0;
        if (length == 0 || i + length > n)
            return longWay();
        // The mask keeps the lead byte's payload bits: 5 bits for two bytes, 4 for three, 3 for
        // four. For C3 A9, 0xC3 & 0x1F is 0x03, then (0x03 << 6) | 0x29 is 0xE9, which is read as
        // table[0xE9].
        char32_t c = b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return longWay();
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        // Overlong three- and four-byte forms, code points past U+10FFFF and encoded surrogates
        // are not well-formed.
        if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
            (c >= 0xD800 && c <= 0xDFFF))
            return longWay();
        // A character beyond the first plane is one '?', as the code page's
        // conversion writes it.
        *o++ = c >= 0x10000 ? '?' : table[qsizetype(c)];
        i += length;
    }
    out.truncate(o - out.constData());
    return out;
}

QByteArray text(const TableRecord& record, int column) { return windows1252(record.bytes(column)); }

// The server's single letters 't' and 'f' are answered without building a QString; any other text
// goes to parseBoolean.
bool boolean(const TableRecord& record, int column) {
    if (record.isNull(column))
        return false;
    const QByteArrayView b = record.bytes(column);
    if (b.size() == 1 && (b[0] == 't' || b[0] == 'f'))
        return b[0] == 't';
    return parseBoolean(QString::fromUtf8(b));
}

qlonglong integer(const TableRecord& record, int column) {
    if (record.isNull(column))
        return 0;
    return parseInteger(record.bytes(column));
}

namespace {

bool allZero(const QByteArray& digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// [+-]digits[.digits], blanks around, at least one digit.
std::optional<Digits> parsePlain(QByteArrayView t) {
    qsizetype b = 0;
    qsizetype e = t.size();
    while (b < e && isBlank(t[b]))
        ++b;
    while (e > b && isBlank(t[e - 1]))
        --e;
    Digits d;
    if (b < e && (t[b] == '+' || t[b] == '-'))
        d.negative = t[b++] == '-';
    const qsizetype intStart = b;
    while (b < e && isDigit(t[b]))
        ++b;
    const qsizetype intEnd = b;
    qsizetype fracStart = b;
    qsizetype fracEnd = b;
    if (b < e && t[b] == '.') {
        fracStart = ++b;
        while (b < e && isDigit(t[b]))
            ++b;
        fracEnd = b;
    }
    // Rejects trailing characters (an exponent as in "1E3", a second sign) and text with no digit
    // ("", "-", "."). ".5" and "5." pass.
    if (b != e || (intEnd == intStart && fracEnd == fracStart))
        return std::nullopt;
    // Leading zeros go but one digit stays, an empty integer part becomes "0", and the fraction's
    // trailing zeros go too. " -007.250 " gives negative, "7", "25"; "0.000" gives "0" and an
    // empty fraction.
    qsizetype i = intStart;
    while (intEnd - i > 1 && t[i] == '0')
        ++i;
    d.integer = i == intEnd ? QByteArray("0") : t.sliced(i, intEnd - i).toByteArray();
    while (fracEnd > fracStart && t[fracEnd - 1] == '0')
        --fracEnd;
    d.fraction = t.sliced(fracStart, fracEnd - fracStart).toByteArray();
    return d;
}

} // namespace

// Rounds on the first cut digit only. "12.995" with 2 sees '5', keeps "99", carries "1299" to
// "1300" and splits it back into "13" and "00". "99.5" with 0 carries to "100" through the
// prepended '1'.
QByteArray Digits::fixed(int decimals) const {
    QByteArray in = integer.isEmpty() ? QByteArray("0") : integer;
    QByteArray frac = fraction;
    if (frac.size() > decimals) {
        const bool up = frac[decimals] >= '5';
        frac.truncate(decimals);
        if (up) {
            // Carry through the kept digits, fraction first.
            QByteArray all = in + frac;
            int i = int(all.size()) - 1;
            while (i >= 0 && all[i] == '9')
                all[i--] = '0';
            if (i < 0)
                all.prepend('1');
            else
                ++all[i];
            in = all.left(all.size() - decimals);
            frac = all.right(decimals);
        }
    }
    // A result of all zeros drops the sign, so -0.001 with 2 decimals gives "0.00".
    const bool zero = allZero(in) && allZero(frac);
    QByteArray out;
    out.reserve(in.size() + decimals + 2);
    if (negative && !zero)
        out += '-';
    out += in;
    if (decimals > 0) {
        out += '.';
        out += frac;
        out.append(decimals - frac.size(), '0');
    }
    return out;
}

// Prints the double in fixed notation with the fewest digits that read back as it, then parses
// that as plain text; 0.1 gives integer "0" and fraction "1".
std::optional<Digits> digits(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    return parsePlain(QByteArray::number(value, 'f', QLocale::FloatingPointShortest));
}

std::optional<Digits> digits(TFieldType type, QByteArrayView canonical) {
    if (type == ftFloat) {
        bool ok = false;
        const double v = QString::fromLatin1(canonical).toDouble(&ok);
        return ok ? digits(v) : std::nullopt;
    }
    if (type == ftCurrency) {
        const auto v = moneyValue(canonical);
        return v ? digits(*v) : std::nullopt;
    }
    if (auto d = parsePlain(canonical))
        return d;
    // Exact numbers in exponent form ("1E+3") still have digits.
    bool ok = false;
    const double v = QString::fromLatin1(canonical).toDouble(&ok);
    return ok ? digits(v) : std::nullopt;
}

std::optional<double> moneyValue(QByteArrayView text) { return parseMoney(text); }

QDate date(QByteArrayView canonical) {
    const QByteArrayView head = canonical.first(std::min<qsizetype>(canonical.size(), 10));
    // The canonical yyyy-mm-dd without a detour through a string.
    if (head.size() == 10 && head[4] == '-' && head[7] == '-') {
        // Digits are accumulated even past a non-digit, and digitsOnly then discards them. An
        // impossible day such as 2023-02-30 gives an invalid QDate.
        int v[3] = {0, 0, 0};
        const int starts[3] = {0, 5, 8};
        const int lengths[3] = {4, 2, 2};
        bool digitsOnly = true;
        for (int k = 0; k < 3; ++k)
            for (int i = starts[k]; i < starts[k] + lengths[k]; ++i) {
                digitsOnly = digitsOnly && isDigit(head[i]);
                v[k] = v[k] * 10 + (head[i] - '0');
            }
        if (digitsOnly)
            return QDate(v[0], v[1], v[2]);
    }
    // Text that does not fit that fast path is left to Qt's ISO reading of its first ten
    // characters.
    return QDate::fromString(QString::fromLatin1(head), Qt::ISODate);
}

bool isExactType(TFieldType t) { return t == ftBCD || t == ftFMTBcd; }

bool isIntegerType(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

bool isMemoType(TFieldType t) { return t == ftMemo || t == ftFmtMemo || t == ftOraClob; }

bool isCharType(TFieldType t) {
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftGuid;
}

} // namespace TableValues

void fieldError(const TableField& field, const QString& reason) {
    throw EngineError(QStringLiteral("Field %1: %2").arg(field.name, reason));
}
