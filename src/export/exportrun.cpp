/*
 * Runs one export of a query to a file. exportQuery dispatches on the format. Grid formats go
 * through exportGrid, which writes through a FileReplacement so the old file stays if writing
 * fails. Table formats go through exportTable, which points a batch copy from the query into a
 * table at the path, using the caller's TableCopy or a local one of the format's type.
 */
#include "export/exportrun.h"

#include "engine/query.h"
#include "export/batchmove.h"
#include "export/filereplacement.h"

#include <QDir>
#include <QFileInfo>

namespace {

ExportOutcome exportTable(Query& query, const QString& path,
                          const std::function<void(int)>& progress, TableCopy copy) {
    const QFileInfo file(path);
    // The database name is the target's folder in native form with a trailing separator, and the
    // table name is the file name with its extension.
    copy.table.setDatabaseName(QDir::toNativeSeparators(file.absolutePath()) + QDir::separator());
    copy.table.setTableName(file.fileName());
    copy.move.setSource(&query);
    copy.move.setDestination(&copy.table);
    copy.move.setMode(batCopy);
    copy.move.setProgress(progress);
    // Clears the progress callback on leaving, also when Execute throws, so a batch copy that is
    // kept between exports, as F12's is, never holds a callback that outlives its caller.
    struct Reset {
        TBatchMove& move;
        ~Reset() { move.setProgress({}); }
    } reset{copy.move};
    copy.move.Execute();
    return {copy.move.MovedCount(), {}};
}

} // namespace

ExportOutcome exportGrid(Query& query, TwwGridExportType type, TwwExportSaveOptions options,
                         const QString& path, const GridExportLayout& layout,
                         const std::function<void(int)>& progress) {
    FileReplacement files;
    // An inactive query still replaces the file, with an empty one, and reports zero records.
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
                          const GridExportLayout& layout, const std::function<void(int)>& progress,
                          TableCopy* copy) {
    if (!format.table)
        return exportGrid(query, format.grid, format.options, path, layout, progress);
    if (copy)
        return exportTable(query, path, progress, *copy);
    // Without a caller's copy, the table and the batch copy live only for this call and take their
    // type from the format. TableCopy holds references, so exportTable works on these locals.
    TTable table;
    table.setTableType(*format.table);
    TBatchMove move;
    return exportTable(query, path, progress, {table, move});
}
