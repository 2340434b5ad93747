/*
 * Checks a batch move's settings, makes the table writer for the destination's type and path, and
 * describes the source's fields to it. The shared row loop then drives that writer through a small
 * adapter that turns the loop's begin, record and end calls into the writer's create, append and
 * finish. The writer's define has to run before create, so the field list is handed over before
 * the loop starts.
 */
#include "export/batchmove.h"

#include "engine/engineerror.h"
#include "engine/query.h"
#include "export/exportformats.h"
#include "export/filereplacement.h"
#include "export/localtable.h"
#include "export/recordwriter.h"
#include "export/tablewriter.h"

namespace {

// A local table as the row loop sees it.
class TableRecords final : public RecordWriter {
public:
    explicit TableRecords(TableWriter& table) : m_table(table) {}
    void begin(int) override { m_table.create(); }
    void record(int, const Query& source) override { m_table.append(source); }
    void end() override { m_table.finish(); }

private:
    TableWriter& m_table;
};

} // namespace

void TBatchMove::Execute() {
    // Reset first, so that a run which fails a check reports zero rather than the count of an
    // earlier run.
    m_moved = 0;
    if (m_mode != batCopy)
        throw EngineError(QStringLiteral("This batch move mode is not supported; use batCopy."));
    if (!m_source || !m_destination)
        throw EngineError(QStringLiteral("Batch move without a source or a destination."));
    if (!ChangedTableName.isEmpty() || !KeyViolTableName.isEmpty() || !ProblemTableName.isEmpty())
        throw EngineError(QStringLiteral("Problem tables of a batch move are not supported."));
    Query& source = *m_source;
    if (!source.Active())
        throw EngineError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    m_destination->checkName();
    const TTableType type = m_destination->effectiveType();
    auto writer = makeTableWriter(type, m_destination->filePath());

    QList<TableField> fields;
    for (int i = 0; i < source.FieldCount(); ++i) {
        const Field* f = source.Fields(i);
        // Name, type, size and precision of each source field, in source order. The writer maps
        // them to its own column types and may refuse some.
        fields.append({f->FieldName(), f->DataType(), f->Size(), f->Precision()});
    }
    writer->define(fields);

    // The table's files replace the old ones in its finish, all together.
    FileReplacement nothingElse;
    // The loop starts from the source's current record and stops after m_recordCount records, or
    // at the end when that count is 0, as the class describes.
    TableRecords records(*writer);
    m_moved =
        writeRecords(source, records, nothingElse, WalkFrom::Current, m_recordCount, m_progress);
}
