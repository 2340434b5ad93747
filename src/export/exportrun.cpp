#include "export/exportrun.h"

#include "engine/query.h"
#include "export/batchmove.h"
#include "export/filereplacement.h"

#include <QDir>
#include <QFileInfo>

ExportOutcome exportGrid(Query& query, TwwGridExportType type, TwwExportSaveOptions options,
                         const QString& path, const GridExportLayout& layout,
                         const std::function<void(int)>& progress) {
    FileReplacement files;
    if (!query.Active()) { // nothing to write: an empty file
        files.reserve(path);
        files.commit();
        return {};
    }
    GridFileWriter writer(files, path, type, options, layout);
    ExportOutcome outcome;
    outcome.records = writeRecords(query, writer, files, WalkFrom::First, 0, progress);
    outcome.warnings = writer.warnings();
    return outcome;
}

ExportOutcome exportQuery(Query& query, const ExportFormat& format, const QString& path,
                          const GridExportLayout& layout,
                          const std::function<void(int)>& progress) {
    if (!format.table)
        return exportGrid(query, format.grid, format.options, path, layout, progress);
    TTable table;
    const QFileInfo file(path);
    table.setTableType(*format.table);
    table.setDatabaseName(QDir::toNativeSeparators(file.absolutePath()) + QDir::separator());
    table.setTableName(file.fileName());
    TBatchMove move;
    move.setSource(&query);
    move.setDestination(&table);
    move.setMode(batCopy);
    move.setProgress(progress);
    move.Execute();
    return {move.MovedCount(), {}};
}
