#include "export/textexportwriter.h"

#include "engine/query.h"

TextExportWriter::TextExportWriter(QIODevice& out, const QList<ExportColumn>& columns,
                                   const ExportLook& look, bool showHeader, bool quote)
    : GridExportWriter(out, columns, look), m_showHeader(showHeader), m_quote(quote) {}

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
            m_line += m_look.delimiter;
        const QString cell = exportCellText(*query.Fields(m_columns[i].field));
        if (m_quote && !cell.isEmpty()) {
            m_line += QLatin1Char('"');
            m_line += cell;
            m_line += QLatin1Char('"');
        } else {
            m_line += cell;
        }
    }
    m_line += QStringLiteral("\r\n");
    write(m_line);
}
