/*
 * Converts cell values between the engine's canonical text, typed QVariants, the text a user sees
 * under a locale and the text a user types. displayText first tries FastDateTime, a per-thread
 * cache of the locale's date and time formats compiled into pieces and checked against QLocale's
 * own output on sample values; when that check fails or the cell is not plain ISO text, the
 * QLocale-based helpers give the display. Display and parsing of times share splitTime and
 * hmsTime, and text that is not a value of its type raises EngineError through invalid.
 */
#include "engine/valuetext.h"

#include "engine/engineerror.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <memory>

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
    // Text the pattern rejects yields empty parts; hmsTime then sees an empty string and returns
    // an invalid time, so callers need only test the QTime.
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
            // A colon with no digits before it (":05" or "9::05") or a third colon makes the text
            // invalid.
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
    // A trailing colon or no colon at all is refused; "9:05" gives parts {9, 5, 0} and count 1,
    // the time 09:05:00, while QTime itself refuses out-of-range values such as "25:00".
    if (digits == 0 || count < 1)
        return {};
    return QTime(parts[0], parts[1], parts[2]);
}

QString localTimeFormat(const QLocale& locale) {
    QString f = locale.timeFormat(QLocale::LongFormat);
    // Every lowercase 't' is dropped, which takes the time-zone field out of the format;
    // displayTime adds the zone from the cell text instead.
    f.remove(QLatin1Char('t'));
    return f.trimmed();
}

QString displayTime(const QString& text, const QLocale& locale) {
    const TimeParts p = splitTime(text);
    const QTime t = hmsTime(p.hms);
    if (!t.isValid())
        return text;
    QString out = locale.toString(t, localTimeFormat(locale));
    // A fraction of only zeros is left out, so "12:00:00.000" shows as plain 12:00:00.
    if (!p.fraction.isEmpty() && p.fraction.count(QLatin1Char('0')) != p.fraction.size())
        out += QLatin1Char('.') + p.fraction;
    if (!p.zone.isEmpty())
        out += p.zone;
    return out;
}

// A text that is not an ISO date comes back unchanged rather than raising.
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
    // Tried in order: the locale's short form, then ISO, then day/month/year; the first that
    // parses wins, and the result is always written back as ISO.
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
    // The hour is padded to two digits and seconds added, so "9:05" becomes "09:05:00"; the
    // fraction and zone are kept as typed.
    QString out = tm.toString(QStringLiteral("HH:mm:ss"));
    if (!p.fraction.isEmpty())
        out += QLatin1Char('.') + p.fraction;
    return (out + p.zone).toLatin1();
}

QString decimalText(QString t, const QLocale& locale) {
    t = t.trimmed();
    // Only the locale's decimal mark is turned into '.'; "+1,5" in a comma locale becomes "1.5"
    // after the plus sign is removed below.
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

// The locale's short date and long time formats compiled once: every cell
// shown or exported goes through them, and QLocale parses its format on
// each call. Used only where it gives QLocale's very text for a set of
// samples, and only for plain ISO text ("yyyy-mm-dd", "hh:mm:ss[.f]");
// anything else takes QLocale's way.
class FastDateTime {
public:
    explicit FastDateTime(const QLocale& locale) : m_locale(locale) {
        // Each format may fail to compile (names other than month names, AM/PM, empty quotes);
        // then its flag stays false and every call for it answers false.
        m_dateOk = compile(locale.dateFormat(QLocale::ShortFormat), m_date, true, locale);
        m_timeOk = compile(localTimeFormat(locale), m_time, false, locale);
        const QDate dates[] = {{2020, 1, 1}, {1999, 12, 31}, {1005, 7, 9},  {2024, 2, 29},
                               {1900, 3, 4}, {2001, 5, 6},   {1987, 8, 10}, {2033, 11, 20}};
        // The compiled pieces must reproduce QLocale's text for every sample, or the fast path for
        // that format is switched off for this locale.
        for (const QDate& d : dates) {
            QString s;
            put(m_date, d.year(), d.month(), d.day(), s);
            m_dateOk = m_dateOk && s == locale.toString(d, QLocale::ShortFormat);
        }
        const QTime times[] = {{0, 0, 0}, {9, 5, 7}, {13, 45, 59}, {23, 59, 59}};
        for (const QTime& t : times) {
            QString s;
            put(m_time, t.hour(), t.minute(), t.second(), s);
            m_timeOk = m_timeOk && s == locale.toString(t, localTimeFormat(locale));
        }
    }
    bool is(const QLocale& locale) const { return locale == m_locale; }

    // Appends the display of "yyyy-mm-dd" at text[0..10); false when it cannot.
    bool date(QByteArrayView text, QString& out) const {
        int y, m, d;
        // Years below 1000 and impossible dates are left to the slower path.
        if (!m_dateOk || text.size() != 10 || text[4] != '-' || text[7] != '-' ||
            !number(text, 0, 4, y) || !number(text, 5, 2, m) || !number(text, 8, 2, d) ||
            y < 1000 || !QDate::isValid(y, m, d))
            return false;
        put(m_date, y, m, d, out);
        return true;
    }
    // Appends the display of "hh:mm:ss[.ffffff]"; false when it cannot.
    bool time(QByteArrayView text, QString& out) const {
        int h, m, s;
        if (!m_timeOk || text.size() < 8 || text[2] != ':' || text[5] != ':' ||
            !number(text, 0, 2, h) || !number(text, 3, 2, m) || !number(text, 6, 2, s) || h > 23 ||
            m > 59 || s > 59)
            return false;
        QByteArrayView fraction;
        if (text.size() > 8) {
            // A '.' must be followed by at least one digit, and anything other than a fraction
            // after the seconds makes the text fall back.
            if (text[8] != '.' || text.size() == 9)
                return false;
            fraction = text.sliced(9);
            for (char c : fraction)
                if (c < '0' || c > '9')
                    return false;
        }
        put(m_time, h, m, s, out);
        // As in displayTime, the fraction is appended only when one of its digits is not zero.
        for (char c : fraction)
            if (c != '0') {
                out += QLatin1Char('.');
                out += QLatin1StringView(fraction);
                break;
            }
        return true;
    }

private:
    // A field of the format (value 0, 1 or 2 of the three, with its width in
    // digits; 2 digits of a 4-digit value is the year's last two) or text.
    struct Piece {
        // -1 marks literal text; 0, 1 and 2 index the values handed to put, year/month/day for
        // dates and hour/minute/second for times.
        int value = -1;
        int width = 0;
        bool shortYear = false;
        QString text;
        QStringList names; // month names, for "MMM" and "MMMM"
    };

    static bool number(QByteArrayView t, int at, int n, int& v) {
        v = 0;
        for (int i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            v = v * 10 + (t[i] - '0');
        }
        return true;
    }

    static bool compile(const QString& f, QList<Piece>& pieces, bool isDate,
                        const QLocale& locale) {
        for (qsizetype i = 0; i < f.size();) {
            const QChar c = f[i];
            qsizetype n = 1;
            // n counts the run of equal letters, so "yyyy" is one piece of width 4 and "MMM" one
            // piece of month names.
            while (i + n < f.size() && f[i + n] == c)
                ++n;
            Piece p;
            if (c == u'\'') {
                const qsizetype end = f.indexOf(u'\'', i + 1);
                // An unclosed quote, or the empty pair '' that stands for a quote mark, is not
                // handled here, so the format falls back.
                if (end < 0 || end == i + 1)
                    return false;
                p.text = f.mid(i + 1, end - i - 1);
                i = end + 1;
                pieces.append(p);
                continue;
            }
            if (isDate && c == u'y' && (n == 2 || n == 4)) {
                p.value = 0;
                p.width = int(n);
                p.shortYear = n == 2;
            } else if (isDate && (c == u'M' || c == u'd') && n <= 2) {
                p.value = c == u'M' ? 1 : 2;
                p.width = int(n);
            } else if (isDate && c == u'M' && n <= 4) {
                p.value = 1;
                for (int m = 1; m <= 12; ++m)
                    p.names << locale.monthName(m, n == 3 ? QLocale::ShortFormat
                                                          : QLocale::LongFormat);
            } else if (!isDate && (c == u'H' || c == u'h' || c == u'm' || c == u's') && n <= 2) {
                p.value = c == u'm' ? 1 : c == u's' ? 2 : 0;
                p.width = int(n);
            } else if (c.isLetter()) {
                return false; // names, AM/PM, milliseconds: QLocale's way
            } else {
                p.text = f.mid(i, n);
            }
            i += n;
            pieces.append(p);
        }
        return true;
    }

    static void put(const QList<Piece>& pieces, int a, int b, int c, QString& out) {
        const int values[] = {a, b, c};
        for (const Piece& p : pieces) {
            // Literal pieces are copied as compiled, and month-name pieces index their list by
            // month, 1 to 12.
            if (p.value < 0) {
                out += p.text;
                continue;
            }
            int v = values[p.value];
            if (!p.names.isEmpty()) {
                out += p.names[v - 1];
                continue;
            }
            // A two-letter year keeps its last two digits: 1999 gives 99, 2005 gives 5, padded
            // below to "05".
            if (p.shortYear)
                v %= 100;
            char digits[8];
            int n = 0;
            // do/while writes at least one digit, so a zero value gives "0" before padding to the
            // piece's width.
            do {
                digits[n++] = char('0' + v % 10);
                v /= 10;
            } while (v > 0);
            for (int i = n; i < p.width; ++i)
                out += QLatin1Char('0');
            while (n > 0)
                out += QLatin1Char(digits[--n]);
        }
    }

    QLocale m_locale;
    QList<Piece> m_date, m_time;
    bool m_dateOk = false;
    bool m_timeOk = false;
};

const FastDateTime& fastDateTime(const QLocale& locale) {
    // One cache per thread, rebuilt whenever the locale asked for differs; the returned reference
    // stays valid only until that thread asks with another locale.
    thread_local std::unique_ptr<FastDateTime> cached;
    if (!cached || !cached->is(locale))
        cached = std::make_unique<FastDateTime>(locale);
    return *cached;
}

// The display of a date, time or timestamp cell through the compiled
// formats; false when the text is not plain ISO or the locale needs QLocale.
bool fastDisplay(TFieldType type, QByteArrayView cell, const QLocale& locale, QString& out) {
    const FastDateTime& f = fastDateTime(locale);
    out.reserve(32);
    switch (type) {
    case ftDate: return f.date(cell, out);
    case ftTime: return f.time(cell, out);
    case ftDateTime:
    case ftTimeStamp:
        // A timestamp needs at least "yyyy-mm-dd hh:mm:ss" (19 characters) with a space at index
        // 10; the date is the first 10 bytes and the time everything after the space.
        if (cell.size() < 19 || cell[10] != ' ' || !f.date(cell.first(10), out))
            return false;
        out += QLatin1Char(' ');
        return f.time(cell.sliced(11), out);
    default: return false;
    }
}

} // namespace

QLocale displayLocale() {
    // Built once: every cell shown or exported asks for it, and a copy only
    // shares the data.
    static const QLocale locale = [] {
        QLocale l = QLocale::system();
        // Digit grouping is turned off so numbers display without thousands separators.
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}

QByteArray formatDouble(double value) {
    // NaN and the infinities are spelled out; the other values take the shortest text that reads
    // back as the same double, e.g. 0.1 gives "0.1".
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray timeText(const QTime& t) {
    // Milliseconds are written only when non-zero, so 09:05:00.000 becomes "09:05:00".
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"))
        .toLatin1();
}

QByteArray dateTimeText(const QDateTime& v) {
    return v.date().toString(Qt::ISODate).toLatin1() + ' ' + timeText(v.time());
}

bool parseBoolean(const QString& text) {
    // Case and surrounding spaces are ignored; any text not in this list, including an empty one,
    // counts as false.
    const QString t = text.trimmed().toLower();
    return t == u"t" || t == u"true" || t == u"1" || t == u"y" || t == u"yes" || t == u"s" ||
           t == u"sim" || t == u"on";
}

qlonglong parseInteger(QByteArrayView text) {
    bool ok = false;
    const QString t = QString::fromUtf8(text);
    const qlonglong v = t.toLongLong(&ok);
    if (ok)
        return v;
    // A text that is not an integer but is a number is rounded to the nearest integer, so "12.7"
    // gives 13.
    const double d = t.toDouble(&ok);
    if (!ok)
        throw EngineError(QStringLiteral("'%1' is not a valid integer value").arg(t));
    return qRound64(d);
}

std::optional<double> parseMoney(QByteArrayView text) {
    const QString t = QString::fromUtf8(text).trimmed();
    // Any minus sign anywhere, or an opening parenthesis, makes the amount negative; the sign is
    // applied after parsing the digits alone.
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
        // A lone mark followed by exactly three digits is read as grouping: "$1,234" gives 1234,
        // while "1,5" gives 1.5; a mark that appears more than once is always grouping.
        if (kept.count(sep) == 1 && kept.size() - last - 1 != 3)
            decimal = sep;
    }
    QString plain;
    // Only the mark at the decimal position becomes '.', the rest are dropped: kept "1.234,56"
    // gives "1234.56".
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
    // The date ends at the first space or 'T'; with neither, the whole text is the date and the
    // time is midnight.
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
    // Integer types go through toLongLong, which yields 0 for text it cannot read; exact decimal
    // types are not listed and stay text.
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
    // The compiled formats are tried first; a false from them leaves out empty and the
    // QLocale-based cases below give the display.
    if (type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp) {
        QString out;
        if (fastDisplay(type, cell, locale, out))
            return out;
    }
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
        // Each half is shown separately, and a half that does not parse is kept as its original
        // text.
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
        // Unlike parseInteger, a typed value with a fraction such as "12.7" is refused rather than
        // rounded.
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (!ok)
            invalid(t, "integer value");
        return QByteArray::number(v);
    }
    case ftFloat: {
        bool ok = false;
        // The locale's form is tried before C form, so in a comma locale both "1,5" and "1.5" read
        // as 1.5.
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
        // Words outside both lists, including an empty text, are refused.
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
    // Binary and text types use the untrimmed text, so leading and trailing spaces a user typed
    // are kept.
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
        // Booleans pass through canonicalFromText as "t" or "f", so the target type decides
        // whether the value is accepted.
        return canonicalFromText(type, v.toBool() ? QStringLiteral("t") : QStringLiteral("f"),
                                 locale);
    case QMetaType::QByteArray:
        if (isBinaryType(type))
            return v.toByteArray();
        break;
    default: break;
    }
    // QVariant renders numbers, dates and times in C form ("1.5", ISO dates), so they are read
    // with the C locale rather than the user's one.
    if (type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp ||
        isNumericType(type))
        return canonicalFromText(type, v.toString(), QLocale::c());
    return canonicalFromText(type, v.toString(), locale);
}
