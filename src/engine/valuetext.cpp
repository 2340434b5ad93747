#include "engine/valuetext.h"

#include "engine/driver.h"
#include "engine/engineerror.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace {

// "03:04:05.123456+02" -> time "03:04:05", fraction "123456", zone "+02".
struct TimeParts {
    QString hms;
    QString fraction;
    QString zone;
};

TimeParts splitTime(const QString& text) {
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{1,2}:\\d{2}(?::\\d{2})?)(?:\\.(\\d+))?\\s*([+-]\\d{1,2}(?::?\\d{2})*)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    return {m.captured(1), m.captured(2), m.captured(3)};
}

// "H:mm:ss" or "H:mm" as splitTime leaves it; QTime's format parser is far
// slower, and times are read for every cell shown or exported.
QTime hmsTime(const QString& hms) {
    int parts[3] = {0, 0, 0};
    int count = 0;
    int digits = 0;
    for (const QChar c : hms) {
        if (c == QLatin1Char(':')) {
            if (digits == 0 || ++count > 2)
                return {};
            digits = 0;
        } else if (c.isDigit() && digits < 2) {
            parts[count] = parts[count] * 10 + c.digitValue();
            ++digits;
        } else {
            return {};
        }
    }
    if (digits == 0 || count < 1)
        return {};
    return QTime(parts[0], parts[1], parts[2]);
}

QString localTimeFormat(const QLocale& locale) {
    QString f = locale.timeFormat(QLocale::LongFormat);
    f.remove(QLatin1Char('t'));
    return f.trimmed();
}

QString displayTime(const QString& text, const QLocale& locale) {
    const TimeParts p = splitTime(text);
    const QTime t = hmsTime(p.hms);
    if (!t.isValid())
        return text;
    QString out = locale.toString(t, localTimeFormat(locale));
    if (!p.fraction.isEmpty() && p.fraction.count(QLatin1Char('0')) != p.fraction.size())
        out += QLatin1Char('.') + p.fraction;
    if (!p.zone.isEmpty())
        out += p.zone;
    return out;
}

QString displayDate(const QString& text, const QLocale& locale) {
    const QDate d = QDate::fromString(text, Qt::ISODate);
    return d.isValid() ? locale.toString(d, QLocale::ShortFormat) : text;
}

QString displayDecimal(QString text, const QLocale& locale) {
    if (locale.decimalPoint() != QLatin1String("."))
        text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

[[noreturn]] void invalid(const QString& text, const char* what) {
    throw EngineError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

QByteArray dateFromText(const QString& t, const QLocale& locale) {
    QDate d = locale.toDate(t, QLocale::ShortFormat);
    if (!d.isValid())
        d = QDate::fromString(t, Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        invalid(t, "date");
    return d.toString(Qt::ISODate).toLatin1();
}

QByteArray timeFromText(const QString& t) {
    const TimeParts p = splitTime(t);
    const QTime tm = hmsTime(p.hms);
    if (!tm.isValid())
        invalid(t, "time");
    QString out = tm.toString(QStringLiteral("HH:mm:ss"));
    if (!p.fraction.isEmpty())
        out += QLatin1Char('.') + p.fraction;
    return (out + p.zone).toLatin1();
}

QString decimalText(QString t, const QLocale& locale) {
    t = t.trimmed();
    if (locale.decimalPoint() != QLatin1String("."))
        t.replace(locale.decimalPoint(), QLatin1String("."));
    static const QRegularExpression re(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!re.match(t).hasMatch())
        invalid(t, "number");
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    return t;
}

} // namespace

QString withoutSecret(QString message, const QString& secret) {
    if (secret.isEmpty())
        return message;
    if (secret.size() >= 4)
        return message.replace(secret, QLatin1String("****"));
    const QRegularExpression word(
        QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(secret)));
    return message.replace(word, QStringLiteral("****"));
}

QLocale displayLocale() {
    QLocale l = QLocale::system();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QByteArray formatDouble(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray timeText(const QTime& t) {
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"))
        .toLatin1();
}

QByteArray dateTimeText(const QDateTime& v) {
    return v.date().toString(Qt::ISODate).toLatin1() + ' ' + timeText(v.time());
}

bool parseBoolean(const QString& text) {
    const QString t = text.trimmed().toLower();
    return t == u"t" || t == u"true" || t == u"1" || t == u"y" || t == u"yes" || t == u"s" ||
           t == u"sim" || t == u"on";
}

std::optional<double> parseMoney(QByteArrayView text) {
    const QString t = QString::fromUtf8(text).trimmed();
    const bool negative = t.contains(QLatin1Char('-')) || t.startsWith(QLatin1Char('('));
    QString kept;
    for (const QChar c : t)
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(','))
            kept += c;
    if (kept.isEmpty())
        return std::nullopt;
    // With both marks the last is the decimal one; a single mark is decimal
    // unless it groups thousands (money always shows its cents).
    const int lastDot = int(kept.lastIndexOf(QLatin1Char('.')));
    const int lastComma = int(kept.lastIndexOf(QLatin1Char(',')));
    const int last = std::max(lastDot, lastComma);
    QChar decimal;
    if (lastDot >= 0 && lastComma >= 0) {
        decimal = kept[last];
    } else if (last >= 0) {
        const QChar sep = kept[last];
        if (kept.count(sep) == 1 && kept.size() - last - 1 != 3)
            decimal = sep;
    }
    QString plain;
    for (int i = 0; i < kept.size(); ++i) {
        if (kept[i].isDigit())
            plain += kept[i];
        else if (!decimal.isNull() && i == last)
            plain += QLatin1Char('.');
    }
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -v : v;
}

QTime parseTimeText(QByteArrayView text) {
    const TimeParts p = splitTime(QString::fromLatin1(text));
    QTime t = hmsTime(p.hms);
    if (t.isValid() && !p.fraction.isEmpty())
        t = t.addMSecs(p.fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt());
    return t;
}

QDateTime parseDateTimeText(QByteArrayView text) {
    const QString s = QString::fromLatin1(text).trimmed();
    const int sep = s.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    const QDate d = QDate::fromString(sep < 0 ? s : s.left(sep), Qt::ISODate);
    const QTime t = sep < 0 ? QTime(0, 0) : parseTimeText(s.mid(sep + 1).toLatin1());
    return QDateTime(d, t);
}

QVariant typedValue(TFieldType type, QByteArrayView cell) {
    const QString text = QString::fromUtf8(cell);
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return text.toLongLong();
    case ftFloat: return text.toDouble();
    case ftBoolean: return parseBoolean(text);
    case ftDate: return QDate::fromString(text, Qt::ISODate);
    case ftTime: return parseTimeText(cell);
    case ftDateTime:
    case ftTimeStamp: return parseDateTimeText(cell);
    default: break;
    }
    if (isBinaryType(type))
        return cell.toByteArray();
    return text;
}

QString displayText(TFieldType type, QByteArrayView cell, const QLocale& locale) {
    const QString text = QString::fromUtf8(cell);
    switch (type) {
    case ftFloat: {
        bool ok = false;
        const double d = text.toDouble(&ok);
        return ok ? locale.toString(d, 'g', QLocale::FloatingPointShortest) : text;
    }
    case ftBCD:
    case ftFMTBcd: return displayDecimal(text, locale);
    case ftBoolean: return parseBoolean(text) ? QStringLiteral("True") : QStringLiteral("False");
    case ftDate: return displayDate(text, locale);
    case ftTime: return displayTime(text, locale);
    case ftDateTime:
    case ftTimeStamp: {
        const int sep = text.indexOf(QLatin1Char(' '));
        if (sep < 0)
            return displayDate(text, locale);
        return displayDate(text.left(sep), locale) + QLatin1Char(' ') +
               displayTime(text.mid(sep + 1), locale);
    }
    case ftGraphic: return QStringLiteral("(GRAPHIC)");
    default: break;
    }
    if (isBinaryType(type))
        return QStringLiteral("(BLOB)");
    return text;
}

QByteArray canonicalFromText(TFieldType type, const QString& text, const QLocale& locale) {
    const QString t = text.trimmed();
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (!ok)
            invalid(t, "integer value");
        return QByteArray::number(v);
    }
    case ftFloat: {
        bool ok = false;
        double v = locale.toDouble(t, &ok);
        if (!ok)
            v = t.toDouble(&ok);
        if (!ok)
            invalid(t, "floating point value");
        return formatDouble(v);
    }
    case ftBCD:
    case ftFMTBcd: return decimalText(t, locale).toLatin1();
    case ftBoolean: {
        const QString l = t.toLower();
        if (parseBoolean(l))
            return "t";
        if (l == u"f" || l == u"false" || l == u"0" || l == u"n" || l == u"no" || l == u"não" ||
            l == u"nao" || l == u"off")
            return "f";
        invalid(t, "boolean value");
    }
    case ftDate: return dateFromText(t, locale);
    case ftTime: return timeFromText(t);
    case ftDateTime:
    case ftTimeStamp: {
        const int sep = t.indexOf(QLatin1Char(' '));
        if (sep < 0)
            return dateFromText(t, locale) + " 00:00:00";
        return dateFromText(t.left(sep), locale) + ' ' + timeFromText(t.mid(sep + 1).trimmed());
    }
    default: break;
    }
    if (isBinaryType(type))
        return text.toLatin1();
    return text.toUtf8();
}

QByteArray canonicalFromVariant(TFieldType type, const QVariant& v, const QLocale& locale) {
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime: return timeText(v.toTime());
    case QMetaType::QDateTime: return dateTimeText(v.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        if (type == ftFloat)
            return formatDouble(v.toDouble());
        break;
    case QMetaType::Bool:
        return canonicalFromText(type, v.toBool() ? QStringLiteral("t") : QStringLiteral("f"),
                                 locale);
    case QMetaType::QByteArray:
        if (isBinaryType(type))
            return v.toByteArray();
        break;
    default: break;
    }
    if (type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp ||
        isNumericType(type))
        return canonicalFromText(type, v.toString(), QLocale::c());
    return canonicalFromText(type, v.toString(), locale);
}
