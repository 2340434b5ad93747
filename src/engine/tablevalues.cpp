/*
 * Reads a record's cell bytes as typed values: text in Windows-1252, booleans, integers, exact
 * decimal digits, money and dates, and sorts field types into kinds. Digits holds a sign and the
 * integer and fraction digit strings; parsePlain builds it from plain decimal text and fixed
 * prints it with a set number of decimals, rounding half up. digits tries plain text first and
 * falls back to conversion through a double for floats, currency and exponent forms.
 */
#include "engine/tablevalues.h"

#include "engine/engineerror.h"
#include "engine/valuetext.h"
#include "platform/cp1252.h"

#include <algorithm>
#include <cmath>

namespace TableValues {

bool isNull(const TableRecord& record, int column) { return record.isNull(column); }

QByteArrayView canonical(const TableRecord& record, int column) { return record.bytes(column); }

QByteArray windows1252(QByteArrayView utf8) {
    // Plain ASCII, as most values are, is the same bytes.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; }))
        return utf8.toByteArray();
    return Cp1252::encode(QString::fromUtf8(utf8));
}

QByteArray text(const TableRecord& record, int column) { return windows1252(record.bytes(column)); }

bool boolean(const TableRecord& record, int column) {
    // Null reads as false; the single-byte 't' and 'f' forms are answered without building a
    // QString.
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
    bool ok = false;
    const QString t = QString::fromUtf8(record.bytes(column));
    const qlonglong v = t.toLongLong(&ok);
    // "12.6" fails as a whole number, then reads as the double 12.6 and rounds to 13; text that is
    // neither number throws.
    if (ok)
        return v;
    const double d = t.toDouble(&ok);
    if (!ok)
        throw EngineError(QStringLiteral("'%1' is not a valid integer value").arg(t));
    return qRound64(d);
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
    // Blanks are trimmed from both ends before any sign or digit is looked at.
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
    // Rejects leftover characters or text without any digit: "-" and "." fail, while ".5" and "5."
    // pass.
    if (b != e || (intEnd == intStart && fracEnd == fracStart))
        return std::nullopt;
    qsizetype i = intStart;
    // Leading zeros are dropped but the last integer digit is kept: "007" gives "7", "000" gives
    // "0", and ".5" gets integer "0".
    while (intEnd - i > 1 && t[i] == '0')
        ++i;
    d.integer = i == intEnd ? QByteArray("0") : t.sliced(i, intEnd - i).toByteArray();
    // Trailing fraction zeros go: "1.500" keeps fraction "5".
    while (fracEnd > fracStart && t[fracEnd - 1] == '0')
        --fracEnd;
    d.fraction = t.sliced(fracStart, fracEnd - fracStart).toByteArray();
    return d;
}

} // namespace

QByteArray Digits::fixed(int decimals) const {
    QByteArray in = integer.isEmpty() ? QByteArray("0") : integer;
    QByteArray frac = fraction;
    if (frac.size() > decimals) {
        // Only the first dropped digit decides: "2.345" to 2 decimals sees '5' and rounds up to
        // "2.35".
        const bool up = frac[decimals] >= '5';
        frac.truncate(decimals);
        if (up) {
            // Carry through the kept digits, fraction first.
            QByteArray all = in + frac;
            int i = int(all.size()) - 1;
            // The carry runs through integer and fraction digits together: 9.996 to 2 decimals
            // turns "999" into "1000", so integer "10" and fraction "00" give "10.00".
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
    // A value that rounds to zero prints without a sign: -0.004 to 2 decimals gives "0.00".
    const bool zero = allZero(in) && allZero(frac);
    QByteArray out;
    out.reserve(in.size() + decimals + 2);
    if (negative && !zero)
        out += '-';
    out += in;
    if (decimals > 0) {
        out += '.';
        out += frac;
        // The fraction is padded to the requested width: fraction "5" at 3 decimals prints ".500".
        out.append(decimals - frac.size(), '0');
    }
    return out;
}

std::optional<Digits> digits(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    // Qt's shortest round-trip form in fixed notation gives 0.1 as "0.1" rather than its longer
    // binary expansion, and parsePlain can read it since 'f' has no exponent.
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
    // Only the first ten characters count, so any time part after the date is ignored.
    const QByteArrayView head = canonical.first(std::min<qsizetype>(canonical.size(), 10));
    // The canonical yyyy-mm-dd without a detour through a string.
    if (head.size() == 10 && head[4] == '-' && head[7] == '-') {
        int v[3] = {0, 0, 0};
        const int starts[3] = {0, 5, 8};
        const int lengths[3] = {4, 2, 2};
        bool digitsOnly = true;
        for (int k = 0; k < 3; ++k)
            for (int i = starts[k]; i < starts[k] + lengths[k]; ++i) {
                digitsOnly = digitsOnly && isDigit(head[i]);
                // Values are summed even past a non-digit, but only used when every position was a
                // digit; month 13 gives an invalid QDate with no fallback.
                v[k] = v[k] * 10 + (head[i] - '0');
            }
        if (digitsOnly)
            return QDate(v[0], v[1], v[2]);
    }
    // Any other shape, such as a shorter text, is left to Qt's ISO date parsing.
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

// Always throws, putting the field's name in front of the reason.
void fieldError(const TableField& field, const QString& reason) {
    throw EngineError(QStringLiteral("Field %1: %2").arg(field.name, reason));
}
