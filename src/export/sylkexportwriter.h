#pragma once

#include "export/gridexportwriter.h"
#include "platform/processsignals.h"

#include <QStringList>
#include <QTemporaryFile>
#include <memory>
#include <optional>
#include <utility>

// SYLK, the spreadsheet interchange text that the Excel format writes: the
// number formats, the fonts, the bounds, the column widths, a title row and
// one row per record with a record-number column in front, ending in "E".
// The bounds need the number of records before the first cell. When the
// exporter knows it from the dataset, the file is written as it goes; when
// not (recordCount -1, a result read forward only), the cells go to a
// temporary file beside the target and follow the header at the end. The
// file is never held whole in memory.
class SylkExportWriter : public GridExportWriter {
public:
    SylkExportWriter(QIODevice& out, const QList<ExportColumn>& columns, const ExportLook& look);

    bool needsRecordCount() const override { return true; }
    void setRecordCount(int count) override { m_recordCount = count; }

    void header() override;
    void record(int number, const Query& query) override;
    void footer() override;

    // A value in the general form of at most 15 significant digits, with "."
    // as decimal separator ("0.1", "1E20", "-2.5E-5").
    static QString generalNumber(double value);
    // The same text appended to bytes.
    static void appendGeneralNumber(QByteArray& to, double value);

private:
    void line(const QString& text) { write(text + QStringLiteral("\r\n")); }
    int fontPosition(const ExportFont& font) const;
    void prepare();
    void writeHead();
    void appendValue(int column, const Field& field);
    bool appendPlain(int column, const Field& field);
    void flushRecords();

    int m_recordCount = -1;
    int m_written = 0;
    // Listed until the file is gone, so it goes on Ctrl+C too.
    std::optional<ProcessSignals::RemovedOnInterrupt> m_cellsListed;
    std::unique_ptr<QTemporaryFile> m_cells; // when the count comes at the end
    QStringList m_formats;
    QList<int> m_columnFormat;
    QList<ExportFont> m_fonts;
    // Around the row number of the record-number cell, and per column around
    // the row number of its format record, in the file's bytes.
    std::pair<QByteArray, QByteArray> m_numberCell;
    QList<std::pair<QByteArray, QByteArray>> m_cellFormat;
    QByteArray m_decimalPoint; // the display locale's, where it is not "."
    QByteArray m_records;      // records not yet written, its memory kept
};
