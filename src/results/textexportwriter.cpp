/*
 * Writes delimited text through the base writer: an optional title line, then one line per record,
 * with each cell taken from exportCellText, joined by the look's delimiter and ended by CR LF.
 */
#include "results/textexportwriter.h"

#include "engine/query.h"

TextExportWriter::TextExportWriter(QIODevice& out, const QList<ExportColumn>& columns,
                                   const ExportLook& look, bool showHeader, bool quote)
    : GridExportWriter(out, columns, look), m_showHeader(showHeader), m_quote(quote) {}

QString TextExportWriter::quoted(const QString& text) const {
    // An empty text is written without quotes even when quoting is on.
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
    QStringList cells;
    for (const ExportColumn& c : std::as_const(m_columns))
        cells << quoted(exportCellText(*query.Fields(c.field)));
    write(cells.join(m_look.delimiter) + QStringLiteral("\r\n"));
}
