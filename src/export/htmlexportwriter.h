#pragma once

#include "export/gridexportwriter.h"

#include <QStringList>

// HTML: one table with a title row, a row of column titles and one row per
// record in the grid's fonts and colours; every second record carries the
// alternating-row background. Cell texts go in as they are (no escaping),
// with trailing blanks removed, CR LF as <BR> and "&nbsp;" for nothing.
class HtmlExportWriter : public GridExportWriter {
public:
    HtmlExportWriter(QIODevice& out, const QList<ExportColumn>& columns, const ExportLook& look,
                     bool showHeader, bool showTitle, bool alternating);

    void header() override;
    void record(int number, const Query& query) override;
    void footer() override;

private:
    void flushRecords();
    void line(const QString& text) { write(text + QStringLiteral("\r\n")); }

    bool m_showHeader;
    bool m_showTitle;
    bool m_alternating;
    QString m_rowStyle;
    QStringList m_cellStart[2]; // per column, plain and shaded
    QString m_styleOpen, m_styleClose;
    QString m_text; // records not yet written, its memory kept
};
