#pragma once

#include "export/exportformats.h"

#include <QStringList>
#include <functional>

class Query;

// What an export wrote.
struct ExportOutcome {
    int records = 0;
    QStringList warnings;
};

// Writes the records of query to path in format through the one row loop: a
// grid format with layout from the first record, a table format through the
// batch copy from the current one. Progress is called after each record and
// may raise an error or an abort to stop; the old file then stays.
ExportOutcome exportQuery(Query& query, const ExportFormat& format, const QString& path,
                          const GridExportLayout& layout,
                          const std::function<void(int records)>& progress);

// A grid format's part of it, for the grid's exporter.
ExportOutcome exportGrid(Query& query, TwwGridExportType type, TwwExportSaveOptions options,
                         const QString& path, const GridExportLayout& layout,
                         const std::function<void(int records)>& progress);
