/*
 * Writes a query result as a SYLK spreadsheet in Windows-1252: a head with number formats, fonts,
 * bounds, column widths and a title row, then a format record and a cell record for each cell,
 * with a row-number column first and each record on row number + 1. prepare() builds each column's
 * record texts once, so record() only splices in row digits and values, collecting them in
 * m_records and writing them in blocks of about 64 KiB. When the record count is not known at
 * header(), the cells go to a temporary file, and footer() writes the head with the count before
 * copying them over.
 */
#include "export/sylkexportwriter.h"

#include "engine/query.h"
#include "engine/valuetext.h"
#include "export/tablevalues.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/writefailure.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>

namespace {

// Serial day 0 of spreadsheet dates: 1 January 1900 is day 2.
const QDate dayZero(1899, 12, 30);

QString formatOf(TFieldType type) {
    switch (type) {
    // The ";;" in the currency format is a doubled semicolon, the way this file writes ';' inside
    // a SYLK field.
    case ftCurrency: return QStringLiteral("\"$\"#,##0.00_);;[Red]\\(\"$\"#,##0.00\\)");
    case ftDate: return QStringLiteral("m/d/yyyy");
    case ftTime: return QStringLiteral("h:mm\\ AM/PM");
    case ftDateTime: return QStringLiteral("m/d/yyyy\\ h:mm\\ AM/PM");
    default: return QStringLiteral("General");
    }
}

// These types name their picture with P in the cell format; ftFloat maps to General but still gets
// an explicit P0.
bool formatted(TFieldType type) {
    return type == ftFloat || type == ftCurrency || type == ftDate || type == ftTime ||
           type == ftDateTime;
}

QString alignmentLetter(Qt::Alignment a) {
    if (a & Qt::AlignRight)
        return QStringLiteral("R");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("C");
    return QStringLiteral("L");
}

QString doubledSemicolons(QString text) {
    if (text.contains(QLatin1Char(';')))
        text.replace(QLatin1Char(';'), QLatin1String(";;"));
    return text;
}

const QString crlf = QStringLiteral("\r\n");

// A line break inside a record ends it early for readers: CR LF and a lone
// CR or LF each become one blank.
QString oneLine(QString text) {
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    // CR LF is replaced first so the pair becomes one blank, not two: "a\r\nb\nc" gives "a b c".
    text.replace(crlf, QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Days since 30 December 1899 with the time as fraction; before that day the
// fraction counts forward from the (negative) day, as spreadsheets keep it.
double serialDate(const QDate& date, const QTime& time) {
    const double days = double(dayZero.daysTo(date));
    const double fraction = time.msecsSinceStartOfDay() / 86400000.0;
    // Example: 29 December 1899 at noon is day -1 with fraction 0.5, giving -1.5 rather than -0.5.
    return days < 0 ? days - fraction : days + fraction;
}

// The date and time of a field's value, read from its canonical text
// ("yyyy-mm-dd hh:mm:ss.ffffff"): no time zone is involved.
QDate dateOf(const Field& f) {
    const QByteArrayView c = f.canonicalView().first(qMin<qsizetype>(10, f.canonicalView().size()));
    // Returns -1 on any non-digit, which fails the checks below and sends the text to the ISO
    // parse.
    const auto digits = [&](qsizetype from, qsizetype to) {
        int v = 0;
        for (qsizetype i = from; i < to; ++i) {
            if (c[i] < '0' || c[i] > '9')
                return -1;
            v = v * 10 + (c[i] - '0');
        }
        return v;
    };
    // "yyyy-mm-dd" without a string; anything else as the ISO reading takes it.
    if (c.size() == 10 && c[4] == '-' && c[7] == '-') {
        const int y = digits(0, 4), m = digits(5, 7), d = digits(8, 10);
        if (y > 0 && m >= 0 && d >= 0)
            return QDate(y, m, d);
    }
    // Only the first ten characters reach this parse as well, so any time part is ignored here.
    return QDate::fromString(QString::fromLatin1(c), Qt::ISODate);
}
QTime timeOf(const Field& f) {
    const QByteArrayView c = f.canonicalView();
    if (f.DataType() == ftTime)
        return parseTimeText(c);
    const qsizetype sep = c.indexOf(' ');
    // A value with no space is a date alone and takes midnight.
    return sep < 0 ? QTime(0, 0) : parseTimeText(c.sliced(sep + 1));
}

bool isAscii(QByteArrayView bytes) { return QtPrivate::isAscii(QLatin1StringView(bytes)); }

} // namespace

SylkExportWriter::SylkExportWriter(QIODevice& out, const QList<ExportColumn>& columns,
                                   const ExportLook& look)
    : GridExportWriter(out, columns, look) {}

QString SylkExportWriter::generalNumber(double value) {
    QByteArray text;
    appendGeneralNumber(text, value);
    return QString::fromLatin1(text);
}

// printf's "%.15g" with the exponent's "+" and leading zeros left out.
void SylkExportWriter::appendGeneralNumber(QByteArray& to, double value) {
    if (!std::isfinite(value)) {
        to += QByteArray::number(value, 'g', 15);
        return;
    }
    if (value == 0)
        value = 0; // no "-0"
    char text[48];
    // to_chars in general format with precision 15 matches "%.15g", whose exponent has a sign and
    // at least two digits: 1e-5 gives "1e-05", written as "1E-5", and 1.5e20 gives "1.5e+20",
    // written as "1.5E20".
    const char* end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15).ptr;
    const char* e = std::find(static_cast<const char*>(text), end, 'e');
    to.append(text, e - text);
    if (e == end)
        return;
    to += 'E';
    const char* digits = e + 1;
    if (*digits == '-')
        to += '-';
    ++digits; // the sign
    // Stops at the first nonzero digit or at the last one: "20" stays "20", "05" becomes "5".
    while (digits + 1 < end && *digits == '0')
        ++digits;
    to.append(digits, end - digits);
}

int SylkExportWriter::fontPosition(const ExportFont& font) const {
    return int(m_fonts.indexOf(font));
}

void SylkExportWriter::header() {
    prepare();
    // A count of 0 or more is known up front, so the head, whose bounds need it, can go out at
    // once.
    if (m_recordCount >= 0) {
        writeHead();
        return;
    }
    const QFileInfo target(QDir::fromNativeSeparators(m_look.fileName));
    // Otherwise the cells go to a hidden temporary file beside the target (".name-XXXXXX"), or to
    // the system temporary folder when no file name is set, until footer() knows the count.
    m_cells = std::make_unique<QTemporaryFile>(
        target.fileName().isEmpty()
            ? QDir::temp().filePath(QStringLiteral("vantelo-sylk-XXXXXX"))
            : target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() +
                                            QStringLiteral("-XXXXXX")));
    // Cleared so the reason given is the one this open sets.
    errno = 0;
    if (!m_cells->open()) {
        const int error = errno;
        throw AppError(QStringLiteral("Cannot write file \"%1\". %2")
                           .arg(m_look.fileName, writeFailureReason(*m_cells, error)));
    }
    m_cellsListed.emplace(m_cells->fileName());
    m_sink = m_cells.get();
}

// The formats, fonts and per-record texts the header and the records use.
void SylkExportWriter::prepare() {
    // General stays at index 0: columns of integer, date, date and currency give formats General,
    // date and currency, and column formats 0, 1, 1, 2.
    m_formats = {QStringLiteral("General")};
    m_columnFormat.clear();
    for (const ExportColumn& c : std::as_const(m_columns)) {
        const QString f = formatOf(c.type);
        if (!m_formats.contains(f))
            m_formats << f;
        m_columnFormat << int(m_formats.indexOf(f));
    }
    // Title font first, then the data font; equal fonts are one entry.
    m_fonts.clear();
    for (const ExportFont& f : {m_look.titleFont, m_look.font})
        if (!m_fonts.contains(f))
            m_fonts << f;

    // Each record's format records differ only in the row number.
    const QString numberFont =
        m_look.font == m_look.titleFont ? QStringLiteral("0") : QStringLiteral("1");
    // The row-number cell uses the data font: m_fonts holds the title font at 0 and the data font
    // at 1, unless the two are equal.
    m_numberCell = {
        Cp1252::encode(QStringLiteral("F;SLRTBM") + numberFont + QStringLiteral(";FG0L;Y")),
        QByteArrayLiteral(";X1\r\nC;K")};
    const int dataFont = fontPosition(m_look.font);
    m_cellFormat.clear();
    // Each column's format record is split around the row digits: a left-aligned date column at
    // index 0, with format 1 and data font 1, gives "F;P1;SLTRBM1;FG0L;Y" and ";X2\r\n".
    for (int i = 0; i < m_columns.size(); ++i) {
        const ExportColumn& c = m_columns[i];
        const QString head = formatted(c.type) ? QStringLiteral("F;P%1;").arg(m_columnFormat[i])
                                               : QStringLiteral("F;");
        m_cellFormat.append({Cp1252::encode(head + QStringLiteral("SLTRBM%1;FG0%2;Y")
                                                       .arg(dataFont)
                                                       .arg(alignmentLetter(c.alignment))),
                             ";X" + QByteArray::number(i + 2) + "\r\n"});
    }
    const QString point = displayLocale().decimalPoint();
    // Empty when the point is '.', so appendPlain rewrites exact numbers only for other locales.
    m_decimalPoint = point == QLatin1String(".") ? QByteArray() : Cp1252::encode(point);
}

void SylkExportWriter::writeHead() {
    write(QStringLiteral("ID;PW2W 3000;N;E\r\n"));
    for (const QString& f : std::as_const(m_formats))
        line(QStringLiteral("P;P") + f);
    for (const ExportFont& f : std::as_const(m_fonts)) {
        QString styles;
        for (const auto& [on, letter] : {std::pair{f.bold, 'B'}, std::pair{f.italic, 'I'},
                                         std::pair{f.underline, 'U'}, std::pair{f.strikeOut, 'S'}})
            if (on)
                styles += QLatin1Char(letter);
        // The size is written as pointSize * 20, so a 10-point font gives M200.
        line(QStringLiteral("P;F%1;M%2").arg(f.name).arg(f.pointSize * 20) +
             (styles.isEmpty() ? QString() : QStringLiteral(";S") + styles));
    }
    // The bounds count one row more for the titles and one column more for the record numbers.
    line(QStringLiteral("B;Y%1;X%2").arg(m_recordCount + 1).arg(m_columns.size() + 1));
    line(QStringLiteral("F;G;M255"));
    line(QStringLiteral("F;W1 1 10"));
    for (int i = 0; i < m_columns.size(); ++i)
        line(QStringLiteral("F;W%1 %1 %2").arg(i + 2).arg(m_columns[i].displayWidth));
    const int titleFont = fontPosition(m_look.titleFont);
    line(QStringLiteral("F;SLRTM0;FG0C;Y1;X1"));
    line(QStringLiteral("C;K\"#\""));
    // Titles keep only the part before the first '~'; an empty title gets its format record but no
    // cell.
    for (int i = 0; i < m_columns.size(); ++i) {
        line(QStringLiteral("F;SLRTBM%1;FG0%2;Y1;X%3")
                 .arg(titleFont)
                 .arg(alignmentLetter(m_look.titleAlignment))
                 .arg(i + 2));
        const QString title =
            oneLine(doubledSemicolons(m_columns[i].title.section(QLatin1Char('~'), 0, 0)));
        if (!title.isEmpty())
            line(QStringLiteral("C;K\"") + title + QLatin1Char('"'));
    }
    write(QStringLiteral("\r\n"));
}

void SylkExportWriter::record(int number, const Query& query) {
    char y[16];
    // The row is number + 1 since row 1 holds the titles; its digits go into every format record
    // of this record.
    const QByteArrayView row(y, std::to_chars(y, y + sizeof y, number + 1).ptr - y);
    m_records += m_numberCell.first;
    m_records += row;
    m_records += m_numberCell.second;
    char n[16];
    m_records += QByteArrayView(n, std::to_chars(n, n + sizeof n, number).ptr - n);
    m_records += "\r\n";
    for (int i = 0; i < m_columns.size(); ++i) {
        m_records += m_cellFormat[i].first;
        m_records += row;
        m_records += m_cellFormat[i].second;
        const Field& f = *query.Fields(m_columns[i].field);
        // A null becomes an empty quoted text.
        if (f.IsNull()) {
            m_records += "C;K\"\"\r\n";
            continue;
        }
        m_records += "C;K";
        appendValue(i, f);
        m_records += "\r\n";
    }
    ++m_written;
    // Records go out in blocks, not one write each.
    if (m_records.size() >= 64 * 1024)
        flushRecords();
}

// A cell's value after "C;K", straight from the stored bytes where they are
// the text the grid shows.
void SylkExportWriter::appendValue(int column, const Field& f) {
    switch (m_columns[column].type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint: {
        const QByteArrayView bytes = f.canonicalView();
        // The canonical bytes go in as they are when they are plain ASCII without ';'; otherwise
        // the shown text with its semicolons doubled.
        if (isAscii(bytes) && !bytes.contains(';'))
            m_records += bytes;
        else
            m_records += Cp1252::encode(doubledSemicolons(exportCellText(f)));
        return;
    }
    case ftBoolean: {
        const QByteArrayView bytes = f.canonicalView();
        // Canonical "t" and "f" decide without a conversion; anything else goes through AsBoolean.
        const bool on = bytes == "t" || (bytes != "f" && f.AsBoolean());
        m_records += on ? "\"TRUE\"" : "\"FALSE\"";
        return;
    }
    case ftFloat:
    case ftCurrency: {
        const QByteArrayView bytes = f.canonicalView();
        double v = 0;
        const auto [end, ec] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), v);
        // The canonical text counts only when from_chars reads all of it to a finite value;
        // otherwise AsFloat gives the number.
        if (ec != std::errc() || end != bytes.data() + bytes.size() || !std::isfinite(v))
            v = f.AsFloat();
        appendGeneralNumber(m_records, v);
        return;
    }
    case ftDate: m_records += QByteArray::number(dayZero.daysTo(dateOf(f))); return;
    case ftTime:
        // A time is its fraction of the day: 18:00 gives 0.75.
        appendGeneralNumber(m_records, timeOf(f).msecsSinceStartOfDay() / 86400000.0);
        return;
    case ftDateTime: appendGeneralNumber(m_records, serialDate(dateOf(f), timeOf(f))); return;
    default: break;
    }
    if (appendPlain(column, f))
        return;
    QString cell = oneLine(doubledSemicolons(exportCellText(f)));
    // The cut comes after semicolons are doubled, so each doubling counts toward the 255
    // characters.
    cell.truncate(255);
    m_records += '"';
    m_records += Cp1252::encode(cell);
    m_records += '"';
}

// A quoted text cell whose stored bytes are its shown text as it is: plain
// ASCII with no semicolon or line break, within the cell's 255 characters.
bool SylkExportWriter::appendPlain(int column, const Field& f) {
    const TFieldType type = m_columns[column].type;
    // Memo values are not written; the cell shows the placeholder "(Memo)".
    if (type == ftMemo || type == ftOraClob) {
        m_records += "\"(Memo)\"";
        return true;
    }
    const bool exact = TableValues::isExactType(type);
    // Exact types are declined when the decimal point holds ';', which would need doubling; other
    // types that are not character types always go to the text path.
    if (exact ? m_decimalPoint.contains(';') : !TableValues::isCharType(type))
        return false;
    const QByteArrayView bytes = f.canonicalView();
    if (bytes.size() > 255 || !isAscii(bytes))
        return false;
    for (const char c : bytes)
        if (c == ';' || c == '\r' || c == '\n')
            return false;
    const qsizetype start = m_records.size();
    m_records += '"';
    m_records += bytes;
    if (exact && !m_decimalPoint.isEmpty()) {
        // Searching from start finds the first '.' of this cell only: "12.50" with a ',' point
        // becomes "12,50".
        const qsizetype point = m_records.indexOf('.', start);
        if (point >= 0)
            m_records.replace(point, 1, m_decimalPoint);
    }
    m_records += '"';
    return true;
}

void SylkExportWriter::flushRecords() {
    if (m_records.isEmpty())
        return;
    writeBytes(m_records);
    m_records.truncate(0); // keeps its capacity
}

void SylkExportWriter::footer() {
    flushRecords();
    if (m_cells) {
        // The count is known now: the header, then the cells kept aside.
        m_recordCount = m_written;
        // m_sink goes back to the output before writeHead, so the head lands ahead of the copied
        // cells.
        m_sink = &m_out;
        writeHead();
        errno = 0;
        // The temporary file is flushed and rewound before it is read; a failure here reports that
        // file's reason.
        if (!m_cells->flush() || !m_cells->seek(0)) {
            const int error = errno;
            throw AppError(QStringLiteral("Cannot write file \"%1\". %2")
                               .arg(m_look.fileName, writeFailureReason(*m_cells, error)));
        }
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 n; (n = m_cells->read(block.data(), block.size())) > 0;) {
            errno = 0;
            if (m_out.write(block.constData(), n) != n) {
                const int error = errno;
                throw AppError(QStringLiteral("Cannot write file \"%1\". %2")
                                   .arg(m_look.fileName, writeFailureReason(m_out, error)));
            }
        }
        // Resetting the QTemporaryFile closes it, and with its default auto-remove it is deleted.
        m_cells.reset();
        m_cellsListed.reset();
    }
    // With a count known at the start, a different number of written records would leave the
    // bounds wrong, so the export fails; after spooling the two are equal by assignment.
    if (m_written != m_recordCount)
        throw AppError(QStringLiteral("The result changed while it was exported (%1 of %2 "
                                      "records); export it again.")
                           .arg(m_written)
                           .arg(m_recordCount));
    write(QStringLiteral("E"));
}
