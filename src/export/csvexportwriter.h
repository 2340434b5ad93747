#pragma once

#include "export/gridexportwriter.h"

#include <QByteArray>

// Comma-separated values as RFC 4180 has them, in UTF-8: a header line of
// the column names, then one line per record, lines ending in LF as
// PostgreSQL's COPY writes them. Every value is written whole: text as it
// is, binary as "\x" and hexadecimal digits, booleans as true/false. A
// field is quoted only when it holds a comma, a double quote, CR or LF; an
// empty text is "" and NULL is nothing, so the two stay apart.
class CsvExportWriter : public GridExportWriter {
public:
    // byteOrderMark: the file starts with EF BB BF, for spreadsheets that
    // read a CSV without one in the ANSI code page.
    CsvExportWriter(QIODevice& out, const QList<ExportColumn>& columns, const ExportLook& look,
                    bool byteOrderMark = false);

    void header() override;
    void record(int number, const Query& query) override;
    void footer() override;

private:
    void field(QByteArrayView value);
    void flush();

    QByteArray m_buffer; // lines not yet written, its memory kept
    bool m_byteOrderMark;
};
