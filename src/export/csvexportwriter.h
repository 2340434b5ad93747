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
    CsvExportWriter(QIODevice& out, const QList<ExportColumn>& columns, const ExportLook& look);

    void header() override;
    void record(int number, const Query& query) override;
    void footer() override;

private:
    void field(QByteArrayView value);
    void flush();

    QByteArray m_buffer; // lines not yet written, its memory kept
};
