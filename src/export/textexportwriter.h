#pragma once

#include "export/gridexportwriter.h"

// Delimited text (the Script format): a header line of quoted titles, then
// one line per record; a non-empty text is put between double quotes as it
// is, an empty one is left out; lines end with CR LF.
class TextExportWriter : public GridExportWriter {
public:
    TextExportWriter(QIODevice& out, const QList<ExportColumn>& columns, const ExportLook& look,
                     bool showHeader, bool quote);

    void header() override;
    void record(int number, const Query& query) override;
    void footer() override;

private:
    QString quoted(const QString& text) const;
    void appendCell(int column, const Field& field);
    void flush();

    bool m_showHeader;
    bool m_quote;
    // How a column's display text is made: for most types straight from the
    // stored bytes, without a QString per cell.
    enum class Cell { Stored, Decimal, Boolean, Memo, Display };
    QList<Cell> m_cells;
    QByteArray m_decimalPoint; // the display locale's, where it is not "."
    QByteArray m_delimiter;
    QByteArray m_line; // lines not yet written, its memory kept
};
