#pragma once

#include "export/exportformats.h"

#include <QStringList>
#include <functional>

class Query;
class TBatchMove;

// What an export wrote.
struct ExportOutcome {
    int records = 0;
    QStringList warnings;
};

// The batch copy and the table a table format writes through. F12 keeps its
// own between exports (Exporta into tblDest): the table's type is then the
// one it set, so a cleared format combo writes what the last table export
// left; its record count is the copy's.
struct TableCopy {
    TTable& table;
    TBatchMove& move;
};

// Writes the records of query to path in format through the one row loop: a
// grid format with layout from the first record, a table format through the
// batch copy from the current one (copy, or one of the call's own with the
// format's type). Progress is called after each record and may raise an
// error or an abort to stop; the old file then stays.
ExportOutcome exportQuery(Query& query, const ExportFormat& format, const QString& path,
                          const GridExportLayout& layout,
                          const std::function<void(int records)>& progress,
                          TableCopy* copy = nullptr);

// A grid format's part of it, for the grid's exporter.
ExportOutcome exportGrid(Query& query, TwwGridExportType type, TwwExportSaveOptions options,
                         const QString& path, const GridExportLayout& layout,
                         const std::function<void(int records)>& progress);
