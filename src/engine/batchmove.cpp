/*
 * Copies all the records of an open query, or the first RecordCount of them, into a new table
 * file. Execute checks the mode and the settings, then describes the source's fields to a writer
 * made for the destination's type. It then walks the records through SourcePosition, which keeps
 * the query's controls quiet and brings it back to its record afterwards. m_moved is set only once
 * the copy has finished.
 */
#include "engine/batchmove.h"

#include "engine/engineerror.h"
#include "engine/localtable.h"
#include "engine/query.h"
#include "engine/tablewriter.h"

namespace {

// Keeps the source's controls quiet during the copy and brings it back to
// its record afterwards, also when the copy fails.
class SourcePosition {
public:
    explicit SourcePosition(Query& q) : m_query(q) {
        m_query.DisableControls();
        // A forward-only query takes no bookmark, so m_start keeps its default.
        if (!m_query.UniDirectional())
            m_start = m_query.GetBookmark();
    }
    ~SourcePosition() {
        // Errors are swallowed here because this destructor may run while an exception from the
        // copy is unwinding.
        try {
            if (m_query.BookmarkValid(m_start))
                m_query.GotoBookmark(m_start);
        } catch (...) {
        }
        m_query.FreeBookmark(m_start);
        m_query.EnableControls();
    }
    SourcePosition(const SourcePosition&) = delete;
    SourcePosition& operator=(const SourcePosition&) = delete;

    // Visits up to limit records (all when limit <= 0) from the start on.
    template <class Visit> int walk(int limit, Visit visit) {
        if (m_query.UniDirectional()) {
            // A forward-only source cannot come back to a bookmark; it
            // starts from its first record.
            m_query.First();
        } else {
            // Nothing is visited when the start bookmark is no longer valid.
            if (!m_query.BookmarkValid(m_start))
                return 0;
            m_query.GotoBookmark(m_start);
        }
        int n = 0;
        while (!m_query.Eof() && (limit <= 0 || n < limit)) {
            visit();
            ++n;
            m_query.Next();
        }
        return n;
    }

private:
    Query& m_query;
    Bookmark m_start;
};

} // namespace

void TBatchMove::Execute() {
    // This is reset first, so that any failure leaves it at 0.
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
        fields.append({f->FieldName(), f->DataType(), f->Size(), f->Precision()});
    }
    writer->define(fields);

    // Made before create, its destructor runs after finish or when any later step throws, so the
    // query gets its record back either way.
    SourcePosition position(source);
    writer->create();
    int moved = 0;
    // A record count of 0 copies every record, while 5 copies at most five, counting from the
    // record the query was on.
    position.walk(m_recordCount, [&] {
        writer->append(source);
        ++moved;
        if (m_progress)
            m_progress(moved);
    });
    writer->finish();
    m_moved = moved;
}
