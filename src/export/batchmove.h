#pragma once

#include <QString>
#include <functional>

class Query;
class TTable;

enum TBatchMode { batAppend, batUpdate, batAppendUpdate, batDelete, batCopy };

// Copies records of a query into a local table. Only batCopy is supported:
// the destination is created anew with the source's fields and no indexes,
// then RecordCount records (all, when 0) are appended from the source's
// current record on (a forward-only source: from its first record). The
// source comes back to the record it stood on.
class TBatchMove {
public:
    Query* Source() const { return m_source; }
    void setSource(Query* source) { m_source = source; }
    TTable* Destination() const { return m_destination; }
    void setDestination(TTable* table) { m_destination = table; }
    TBatchMode Mode() const { return m_mode; }
    void setMode(TBatchMode mode) { m_mode = mode; }
    // Side tables for changed, duplicate and failed records; none is
    // written, so they must stay empty.
    QString ChangedTableName;
    QString KeyViolTableName;
    QString ProblemTableName;
    int RecordCount() const { return m_recordCount; }
    void setRecordCount(int count) { m_recordCount = count; }

    void Execute();
    int MovedCount() const { return m_moved; }

    // Called after each record with the number copied so far; it may raise
    // an error (or an abort) to stop the copy, which then leaves the
    // destination as it was.
    void setProgress(std::function<void(int moved)> progress) { m_progress = std::move(progress); }

private:
    Query* m_source = nullptr;
    TTable* m_destination = nullptr;
    TBatchMode m_mode = batAppend;
    int m_recordCount = 0;
    int m_moved = 0;
    std::function<void(int)> m_progress;
};
