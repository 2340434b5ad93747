/*
 * Writes each record as one delimited line in Windows-1252 bytes, after a title line when
 * showHeader is set. The constructor decides once per column how its cell is made, so the
 * per-record loop only switches on that choice. Lines collect in m_line and go to the device in
 * blocks of about 64 KiB. footer writes whatever is left.
 */
#include "export/textexportwriter.h"

#include "engine/query.h"
#include "engine/valuetext.h"
#include "export/tablevalues.h"
#include "platform/cp1252.h"

TextExportWriter::TextExportWriter(QIODevice& out, const QList<ExportColumn>& columns,
                                   const ExportLook& look, bool showHeader, bool quote)
    : GridExportWriter(out, columns, look), m_showHeader(showHeader), m_quote(quote),
      m_delimiter(Cp1252::encode(look.delimiter)) {
    const QString point = displayLocale().decimalPoint();
    if (point != QLatin1String("."))
        m_decimalPoint = Cp1252::encode(point);
    for (const ExportColumn& c : columns) {
        // Only ftMemo and ftOraClob print as "(Memo)". Integer and char types are tested before
        // exact types, and any type not named here is made from its display text.
        if (c.type == ftMemo || c.type == ftOraClob)
            m_cells << Cell::Memo;
        else if (TableValues::isIntegerType(c.type) || TableValues::isCharType(c.type))
            m_cells << Cell::Stored;
        else if (TableValues::isExactType(c.type))
            m_cells << Cell::Decimal;
        else if (c.type == ftBoolean)
            m_cells << Cell::Boolean;
        else
            m_cells << Cell::Display;
    }
}

QString TextExportWriter::quoted(const QString& text) const {
    if (!m_quote || text.isEmpty())
        return text;
    return QLatin1Char('"') + text + QLatin1Char('"');
}

void TextExportWriter::header() {
    if (!m_showHeader)
        return;
    QStringList titles;
    for (const ExportColumn& c : std::as_const(m_columns))
        titles << quoted(QString(c.title).replace(QLatin1Char('~'), QLatin1Char(' ')));
    write(titles.join(m_look.delimiter) + QStringLiteral("\r\n"));
}

// Every cell goes straight into the line; only a text with letters beyond
// ASCII and the display-formatted types make bytes of their own.
void TextExportWriter::appendCell(int i, const Field& f) {
    switch (m_cells[i]) {
    case Cell::Memo: m_line += "(Memo)"; return;
    case Cell::Stored: {
        const QByteArrayView bytes = f.canonicalView();
        // ASCII bytes are the same in Windows-1252, so they go in unchanged.
        if (QtPrivate::isAscii(QLatin1StringView(bytes)))
            m_line.append(bytes);
        else
            m_line += TableValues::windows1252(bytes);
        return;
    }
    case Cell::Decimal: {
        const qsizetype start = m_line.size();
        m_line.append(f.canonicalView());
        // Only the first '.' of this cell is replaced. The search starts where the cell starts, so
        // earlier cells on the line are not touched.
        if (!m_decimalPoint.isEmpty()) {
            const qsizetype point = m_line.indexOf('.', start);
            if (point >= 0)
                m_line.replace(point, 1, m_decimalPoint);
        }
        return;
    }
    case Cell::Boolean: {
        // The server's own 't' and 'f' read as the grid shows them.
        const QByteArrayView bytes = f.canonicalView();
        if (bytes == "t" || bytes == "f") {
            m_line += bytes == "t" ? "True" : "False";
            return;
        }
        // Boolean text other than 't' or 'f' falls through to its display text.
        break;
    }
    case Cell::Display: break;
    }
    m_line += Cp1252::encode(exportCellText(f));
}

void TextExportWriter::record(int, const Query& query) {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (i > 0)
            m_line += m_delimiter;
        const Field& f = *query.Fields(m_columns[i].field);
        // A null cell stays empty and unquoted. A memo column is the exception and shows "(Memo)"
        // even when null.
        if (f.IsNull() && m_cells[i] != Cell::Memo)
            continue;
        // A text that comes out empty is left without quotes.
        const qsizetype start = m_line.size();
        if (m_quote)
            m_line += '"';
        appendCell(i, f);
        if (!m_quote)
            continue;
        // start was taken before the opening quote. A size of start + 1 therefore means the cell
        // added nothing, and the lone quote is removed.
        if (m_line.size() == start + 1)
            m_line.chop(1);
        else
            m_line += '"';
    }
    m_line += "\r\n";
    // Lines go out in blocks, not one write each.
    if (m_line.size() >= 64 * 1024)
        flush();
}

void TextExportWriter::footer() { flush(); }

void TextExportWriter::flush() {
    if (m_line.isEmpty())
        return;
    writeBytes(m_line);
    m_line.truncate(0); // keeps its capacity
}
