#include "export/sylkexportwriter.h"

#include "engine/query.h"
#include "engine/valuetext.h"
#include "platform/errors.h"
#include "platform/writefailure.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace {

const QDate dayZero(1899, 12, 30);

QString formatOf(TFieldType type) {
    switch (type) {
    case ftCurrency: return QStringLiteral("\"$\"#,##0.00_);;[Red]\\(\"$\"#,##0.00\\)");
    case ftDate: return QStringLiteral("m/d/yyyy");
    case ftTime: return QStringLiteral("h:mm\\ AM/PM");
    case ftDateTime: return QStringLiteral("m/d/yyyy\\ h:mm\\ AM/PM");
    default: return QStringLiteral("General");
    }
}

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
    return days < 0 ? days - fraction : days + fraction;
}

// The date and time of a field's value, read from its canonical text
// ("yyyy-mm-dd hh:mm:ss.ffffff"): no time zone is involved.
QDate dateOf(const Field& f) {
    return QDate::fromString(QString::fromLatin1(f.canonical().left(10)), Qt::ISODate);
}
QTime timeOf(const Field& f) {
    const QByteArray c = f.canonical();
    if (f.DataType() == ftTime)
        return parseTimeText(c);
    const qsizetype sep = c.indexOf(' ');
    return sep < 0 ? QTime(0, 0) : parseTimeText(QByteArrayView(c).sliced(sep + 1));
}

} // namespace

SylkExportWriter::SylkExportWriter(QIODevice& out, const QList<ExportColumn>& columns,
                                   const ExportLook& look)
    : GridExportWriter(out, columns, look) {}

QString SylkExportWriter::generalNumber(double value) {
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e < 0)
        return s;
    QString exponent = s.mid(e + 1);
    const bool negative = exponent.startsWith(QLatin1Char('-'));
    exponent.remove(QRegularExpression(QStringLiteral("^[+-]0*")));
    return s.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
}

int SylkExportWriter::fontPosition(const ExportFont& font) const {
    return int(m_fonts.indexOf(font));
}

void SylkExportWriter::header() {
    prepare();
    if (m_recordCount >= 0) {
        writeHead();
        return;
    }
    const QFileInfo target(QDir::fromNativeSeparators(m_look.fileName));
    m_cells = std::make_unique<QTemporaryFile>(
        target.fileName().isEmpty()
            ? QDir::temp().filePath(QStringLiteral("vantelo-sylk-XXXXXX"))
            : target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() +
                                            QStringLiteral("-XXXXXX")));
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
    m_numberCell = {QStringLiteral("F;SLRTBM") + numberFont + QStringLiteral(";FG0L;Y"),
                    QStringLiteral(";X1\r\nC;K")};
    const int dataFont = fontPosition(m_look.font);
    m_cellFormat.clear();
    for (int i = 0; i < m_columns.size(); ++i) {
        const ExportColumn& c = m_columns[i];
        const QString head = formatted(c.type) ? QStringLiteral("F;P%1;").arg(m_columnFormat[i])
                                               : QStringLiteral("F;");
        m_cellFormat.append(
            {head +
                 QStringLiteral("SLTRBM%1;FG0%2;Y").arg(dataFont).arg(alignmentLetter(c.alignment)),
             QStringLiteral(";X%1\r\n").arg(i + 2)});
    }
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
        line(QStringLiteral("P;F%1;M%2").arg(f.name).arg(f.pointSize * 20) +
             (styles.isEmpty() ? QString() : QStringLiteral(";S") + styles));
    }
    line(QStringLiteral("B;Y%1;X%2").arg(m_recordCount + 1).arg(m_columns.size() + 1));
    line(QStringLiteral("F;G;M255"));
    line(QStringLiteral("F;W1 1 10"));
    for (int i = 0; i < m_columns.size(); ++i)
        line(QStringLiteral("F;W%1 %1 %2").arg(i + 2).arg(m_columns[i].displayWidth));
    const int titleFont = fontPosition(m_look.titleFont);
    line(QStringLiteral("F;SLRTM0;FG0C;Y1;X1"));
    line(QStringLiteral("C;K\"#\""));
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
    const QString y = QString::number(number + 1);
    QString text;
    text.reserve(64 * (m_columns.size() + 1));
    text += m_numberCell[0] + y + m_numberCell[1] + QString::number(number) + crlf;
    for (int i = 0; i < m_columns.size(); ++i) {
        const ExportColumn& c = m_columns[i];
        text += m_cellFormat[i][0] + y + m_cellFormat[i][1];
        const Field& f = *query.Fields(c.field);
        if (f.IsNull()) {
            text += QStringLiteral("C;K\"\"\r\n");
            continue;
        }
        text += QStringLiteral("C;K");
        switch (c.type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint: text += doubledSemicolons(exportCellText(f)); break;
        case ftBoolean:
            text += f.AsBoolean() ? QStringLiteral("\"TRUE\"") : QStringLiteral("\"FALSE\"");
            break;
        case ftFloat:
        case ftCurrency: text += generalNumber(f.AsFloat()); break;
        case ftDate: text += QString::number(dayZero.daysTo(dateOf(f))); break;
        case ftTime: text += generalNumber(timeOf(f).msecsSinceStartOfDay() / 86400000.0); break;
        case ftDateTime: text += generalNumber(serialDate(dateOf(f), timeOf(f))); break;
        default: {
            QString cell = oneLine(doubledSemicolons(exportCellText(f)));
            cell.truncate(255);
            text += QLatin1Char('"') + cell + QLatin1Char('"');
        }
        }
        text += crlf;
    }
    write(text);
    ++m_written;
}

void SylkExportWriter::footer() {
    if (m_cells) {
        // The count is known now: the header, then the cells kept aside.
        m_recordCount = m_written;
        m_sink = &m_out;
        writeHead();
        errno = 0;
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
        m_cells.reset();
        m_cellsListed.reset();
    }
    if (m_written != m_recordCount)
        throw AppError(QStringLiteral("The result changed while it was exported (%1 of %2 "
                                      "records); export it again.")
                           .arg(m_written)
                           .arg(m_recordCount));
    write(QStringLiteral("E"));
}
