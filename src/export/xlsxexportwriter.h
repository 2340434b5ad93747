#pragma once

#include "export/gridexportwriter.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <list>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// An Office Open XML workbook (.xlsx) through libxlsxwriter in its
// constant-memory mode, so rows are not kept. A bold title row, frozen and
// with an autofilter, then one row per record. Numbers a double holds
// exactly are numbers, other numbers text, so nothing is rounded; dates and
// timestamps are spreadsheet dates; booleans are TRUE/FALSE; text and binary
// ("\x" and hexadecimal digits) are cut at the cell's limit of 32,767
// characters, which warnings() then names once per column. Past
// rowsPerSheet records the rows go on to a new sheet with its own title row.
// The device must be a file: libxlsxwriter writes to its name when the
// workbook closes, in footer().
class XlsxExportWriter : public GridExportWriter {
public:
    static constexpr int maxSheetRows = 1048575; // below the title row
    static constexpr int maxCellText = 32767;    // UTF-16 units

    XlsxExportWriter(QIODevice& out, const QList<ExportColumn>& columns, const ExportLook& look,
                     int rowsPerSheet = maxSheetRows);
    ~XlsxExportWriter() override;
    XlsxExportWriter(const XlsxExportWriter&) = delete;
    XlsxExportWriter& operator=(const XlsxExportWriter&) = delete;

    void header() override;
    void record(int number, const Query& query) override;
    void footer() override;
    QStringList warnings() const override;

private:
    void addSheet();
    void finishSheet();
    void writeCell(int column, const Field& field);
    void writeText(int column, QByteArray& utf8);
    void cellStart(int column, lxw_format* format, const char* type);
    void writeNumber(int column, double value, lxw_format* format);
    void writeRow();
    void check(int error) const;
    void checkSheetFile() const;
    lxw_format* decimalFormat(int scale);
    void checkParts(int savedErrno) const;

    QByteArray m_path;
    QByteArray m_tmpdir;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_title = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_dateTime = nullptr;
    lxw_format* m_dateTimeFraction = nullptr;
    lxw_format* m_time = nullptr;
    lxw_format* m_money = nullptr;
    QHash<int, lxw_format*> m_decimals; // by scale
    int m_rowsPerSheet;
    int m_sheets = 0;
    int m_row = 0;                  // records on the current sheet
    QList<quint64> m_sheetRowBytes; // what each finished sheet's rows took
    QList<bool> m_cut;
    QList<int> m_replaced; // texts per column with characters replaced
    QStringList m_warnings;
    QByteArray m_hex; // a binary value's text, its memory kept
    // The record's cells as the sheet's XML, written by the writer itself
    // into the library's file of rows (numbers without printf, no
    // allocation a cell); its memory kept.
    QByteArray m_cells;
    QByteArray m_rowNumber;          // of the current record, as the sheet counts
    QList<QByteArray> m_columnNames; // "A", "B", ... "AA"
    int m_lastRowWithCells = 0;      // on the current sheet
    // The buffers of the sheets' files of rows, kept until the library closes them.
    std::list<QByteArray> m_rowBuffers;
};
