/*
 * Writes a grid as a single HTML table. header opens the document and emits the optional title row
 * and the column-title row, and it also sets the row style that record puts on every row, so it
 * must run first. record appends one table row per record to m_text, and footer writes whatever is
 * still buffered before the closing tags. The per-column cell openings and the body font's style
 * tags are built on the first record and reused for every later one, and rows reach the device in
 * blocks of at least 32K characters.
 */
#include "export/htmlexportwriter.h"

#include "engine/query.h"

namespace {

QString style(const ExportFont& f) {
    return QStringLiteral("STYLE=\"font-family: %1;font-size: %2 pt;color:%3;\"")
        .arg(f.name)
        .arg(f.pointSize)
        .arg(htmlColor(f.color));
}

// Right wins over centre when both flags are set; every other alignment, justify included, comes
// out as left.
QString alignment(Qt::Alignment a) {
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

// Style tags around a text for a font's bold, italic, underline and strike-out.
QString styled(const ExportFont& f, const QString& text) {
    QString open, close;
    // Tags open in bold, italic, underline, strike-out order. Closing tags are prepended so they
    // nest in reverse: a bold italic font gives "<B><I>text</I></B>".
    for (const auto& [on, tag] : {std::pair{f.bold, "B"}, std::pair{f.italic, "I"},
                                  std::pair{f.underline, "U"}, std::pair{f.strikeOut, "S"}})
        if (on) {
            open += QStringLiteral("<%1>").arg(QLatin1String(tag));
            close.prepend(QStringLiteral("</%1>").arg(QLatin1String(tag)));
        }
    return open + text + close;
}

} // namespace

HtmlExportWriter::HtmlExportWriter(QIODevice& out, const QList<ExportColumn>& columns,
                                   const ExportLook& look, bool showHeader, bool showTitle,
                                   bool alternating)
    : GridExportWriter(out, columns, look), m_showHeader(showHeader), m_showTitle(showTitle),
      m_alternating(alternating) {}

void HtmlExportWriter::header() {
    line(QStringLiteral("<HTML>"));
    line(QStringLiteral("<HEAD>"));
    line(QStringLiteral("<TITLE>") + m_look.fileName + QStringLiteral("</TITLE>"));
    line(QStringLiteral("</HEAD>"));
    line(QStringLiteral("<BODY>"));
    line(QStringLiteral("<TABLE ALIGN=Center BORDER=\"%1\" CELLPADDING=\"1\" CELLSPACING=\"0\" "
                        "dir=\"%2\" BGCOLOR=%3>")
             .arg(m_look.borderWidth)
             .arg(m_look.direction == Qt::RightToLeft ? QStringLiteral("RTL")
                                                      : QStringLiteral("LTR"),
                  htmlColor(m_look.color)));
    line(QStringLiteral("<THEAD>"));
    const QString titleStyle = style(m_look.titleFont);
    // The spanning title row appears only when both the header and the title options are on; the
    // column-title row below is written either way.
    if (m_showHeader && m_showTitle) {
        line(QStringLiteral("<TR %1 BGCOLOR=%2>").arg(titleStyle, htmlColor(m_look.titleColor)));
        line(QStringLiteral("<TH colspan=\"%1\" scope=\"colgroup\">%2</TH>")
                 .arg(m_columns.size())
                 .arg(styled(m_look.titleFont, m_look.titleName)));
        line(QStringLiteral("</TR>"));
    }
    const QString titleAlign = alignment(m_look.titleAlignment);
    line(QStringLiteral("<TR %1 ALIGN=%2>").arg(titleStyle, titleAlign));
    for (const ExportColumn& c : std::as_const(m_columns))
        line(QStringLiteral("<TD ALIGN=\"%1\" SCOPE=\"col\" bgcolor=%2 RowSpan=\"2\">%3</TD>")
                 .arg(titleAlign, htmlColor(m_look.titleColor),
                      styled(m_look.titleFont,
                             QString(c.title).replace(QLatin1Char('~'), QLatin1String("<BR>")))));
    line(QStringLiteral("</TR>"));
    // Column titles take RowSpan="2", and this empty row is the second row they span.
    line(QStringLiteral("<TR></TR>"));
    line(QStringLiteral("</THEAD>"));
    line(QStringLiteral("<TBODY>"));
    m_rowStyle = style(m_look.font);
}

void HtmlExportWriter::record(int number, const Query& query) {
    // The size mismatch marks the first call, since the lists start empty. With no columns they
    // are never built, and no cell needs them.
    if (m_cellStart[0].size() != m_columns.size()) {
        // What comes before each column's text, plain and on the alternating colour.
        const QString background =
            QStringLiteral(" BGCOLOR=") + htmlColor(m_look.alternatingRowColor);
        for (int shaded = 0; shaded < 2; ++shaded) {
            m_cellStart[shaded].clear();
            for (const ExportColumn& c : std::as_const(m_columns))
                m_cellStart[shaded].append(
                    QStringLiteral("<TD NOWRAP ALIGN=\"") + alignment(c.alignment) +
                    QLatin1Char('"') + (shaded ? background : QString()) +
                    QStringLiteral(" WIDTH=\"") + QString::number(c.pixelWidth) +
                    QStringLiteral("\" SCOPE=\"row\">"));
        }
        // The font's tags are split around a marker character. For a bold font "<B>\x01</B>" gives
        // m_styleOpen "<B>" and m_styleClose "</B>", and these then wrap every non-empty cell.
        const QString marker = QStringLiteral("\x01");
        const QString around = styled(m_look.font, marker);
        m_styleOpen = around.left(around.indexOf(marker));
        m_styleClose = around.mid(around.indexOf(marker) + 1);
    }
    QString& text = m_text;
    text += QStringLiteral("<TR VALIGN=\"TOP\" ") + m_rowStyle + QStringLiteral(">\r\n");
    // Every second record takes the alternating colour when it differs from the grid's.
    const bool shaded =
        m_alternating && number % 2 == 0 && m_look.alternatingRowColor != m_look.color;
    const QStringList& starts = m_cellStart[shaded ? 1 : 0];
    for (int i = 0; i < m_columns.size(); ++i) {
        text += starts[i];
        QString cell = exportCellText(*query.Fields(m_columns[i].field));
        // Trailing characters of code 32 or below go.
        qsizetype end = cell.size();
        // Spaces, tabs, CR and LF at the end all count, so a cell of nothing but blanks is written
        // as "&nbsp;" rather than as an empty cell.
        while (end > 0 && cell[end - 1].unicode() <= 32)
            --end;
        if (end == 0) {
            text += QStringLiteral("&nbsp;");
        } else {
            cell.truncate(end);
            // Only CR LF pairs become <BR>; a lone CR or a lone LF stays in the text as it is.
            if (cell.contains(QLatin1Char('\r')))
                cell.replace(QLatin1String("\r\n"), QLatin1String("<BR>"));
            text += m_styleOpen;
            text += cell;
            text += m_styleClose;
        }
        text += QStringLiteral("</TD>\r\n");
    }
    text += QStringLiteral("</TR>\r\n");
    // Records go out in blocks, not one write each.
    if (text.size() >= 32 * 1024)
        flushRecords();
}

void HtmlExportWriter::flushRecords() {
    if (m_text.isEmpty())
        return;
    write(m_text);
    // truncate(0) empties the buffer but keeps its allocation for the next block, unlike clear().
    m_text.truncate(0); // keeps its capacity
}

void HtmlExportWriter::footer() {
    // Rows still buffered below the threshold must go out before the closing tags.
    flushRecords();
    line(QStringLiteral("</TBODY>"));
    line(QStringLiteral("</TABLE>"));
    line(QStringLiteral("</BODY>"));
    line(QStringLiteral("</HTML>"));
}
