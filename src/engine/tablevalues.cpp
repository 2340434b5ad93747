#include "engine/tablevalues.h"

#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/valuetext.h"
#include "platform/cp1252.h"

#include <QRegularExpression>
#include <cmath>

namespace TableValues {

bool isNull(const Query& source, int column) { return source.Fields(column)->IsNull(); }

QByteArray canonical(const Query& source, int column) { return source.Fields(column)->canonical(); }

QByteArray text(const Query& source, int column) {
    return Cp1252::encode(QString::fromUtf8(canonical(source, column)));
}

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
    frac = frac.leftJustified(decimals, '0');
    const bool zero = (in + frac).count('0') == (in + frac).size();
    QByteArray out = (negative && !zero) ? QByteArray("-") : QByteArray();
    out += in;
    if (decimals > 0)
        out += '.' + frac;
    return out;
}

namespace {

std::optional<Digits> parsePlain(QByteArrayView t) {
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const auto m = re.match(QString::fromLatin1(t.trimmed()));
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    Digits d;
    d.negative = m.captured(1) == u"-";
    QByteArray in = m.captured(2).toLatin1();
    while (in.size() > 1 && in[0] == '0')
        in.remove(0, 1);
    d.integer = in.isEmpty() ? QByteArray("0") : in;
    QByteArray frac = m.captured(3).toLatin1();
    while (!frac.isEmpty() && frac.back() == '0')
        frac.chop(1);
    d.fraction = frac;
    return d;
}

} // namespace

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
