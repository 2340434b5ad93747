#include "export/recordwriter.h"

#include "engine/engineerror.h"
#include "engine/query.h"
#include "export/filereplacement.h"

namespace {

// Keeps the source's controls quiet during the walk and brings it back to
// its record afterwards, also when the walk fails.
class SourcePosition {
public:
    explicit SourcePosition(Query& q) : m_query(q) {
        m_query.DisableControls();
        if (!m_query.UniDirectional())
            m_start = m_query.GetBookmark();
    }
    ~SourcePosition() {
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

    // False when there is nothing to walk (a vanished current record).
    bool start(WalkFrom from) {
        // A forward-only source cannot come back to a bookmark; it starts
        // from its first record.
        if (from == WalkFrom::First || m_query.UniDirectional()) {
            m_query.First();
            return true;
        }
        if (!m_query.BookmarkValid(m_start))
            return false;
        m_query.GotoBookmark(m_start);
        return true;
    }

private:
    Query& m_query;
    Bookmark m_start;
};

} // namespace

void requireWholeResult(const Query& source) {
    if (!source.readError().isEmpty())
        throw EngineError(QStringLiteral("O resultado não foi lido até o fim (%1 registros lidos), "
                                         "e nada foi exportado. A leitura parou com o erro: %2")
                              .arg(source.fetchedCount())
                              .arg(source.readError()));
}

int writeRecords(Query& source, RecordWriter& writer, FileReplacement& files, WalkFrom from,
                 int limit, const std::function<void(int)>& progress) {
    requireWholeResult(source);
    SourcePosition position(source);
    int count = -1;
    if (writer.needsRecordCount() && !source.UniDirectional()) {
        count = source.RecordCount();
        if (from == WalkFrom::Current && source.RecNo() > 0)
            count -= source.RecNo() - 1;
        if (limit > 0)
            count = std::min(count, limit);
    }
    const bool any = position.start(from);
    writer.begin(any ? count : 0);
    int n = 0;
    while (any && !source.Eof() && (limit <= 0 || n < limit)) {
        writer.record(++n, source);
        if (progress)
            progress(n);
        source.Next();
    }
    requireWholeResult(source);
    writer.end();
    files.commit();
    return n;
}
