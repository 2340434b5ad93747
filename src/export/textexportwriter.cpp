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
        if (c.type == ftMemo || c.type == ftOraClob)
            m_cells << Cell::Memo;
        else if (TableValues::isIntegerType(c.type) || TableValues::isCharType(c.type))
            m_cells << Cell::Stored;
        else if (TableValues::isExactType(c.type))
            m_cells << Cell::Decimal;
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

void TextExportWriter::record(int, const Query& query) {
    m_line.clear();
    for (int i = 0; i < m_columns.size(); ++i) {
        if (i > 0)
            m_line += m_delimiter;
        const Field& f = *query.Fields(m_columns[i].field);
        QByteArray cell;
        switch (m_cells[i]) {
        case Cell::Memo: cell = QByteArrayLiteral("(Memo)"); break;
        case Cell::Stored:
            if (!f.IsNull())
                cell = TableValues::windows1252(f.canonicalView());
            break;
        case Cell::Decimal:
            if (!f.IsNull()) {
                cell = f.canonicalView().toByteArray();
                if (!m_decimalPoint.isEmpty())
                    cell.replace('.', m_decimalPoint);
            }
            break;
        case Cell::Display: cell = Cp1252::encode(exportCellText(f)); break;
        }
        if (m_quote && !cell.isEmpty()) {
            m_line += '"';
            m_line += cell;
            m_line += '"';
        } else {
            m_line += cell;
        }
    }
    m_line += "\r\n";
    writeBytes(m_line);
}
