#pragma once

#include <QStringList>
#include <functional>

class FileReplacement;
class Query;

// What every export format is to the row loop: it says up front whether it
// needs the number of records before the first one, then takes the records
// one by one. Its files are reserved in the loop's FileReplacement, which
// puts them in place only after end() succeeded.
class RecordWriter {
public:
    virtual ~RecordWriter() = default;

    // True when begin needs the number of records (all are fetched first).
    virtual bool needsRecordCount() const { return false; }
    // recordCount is -1 when not asked for or not known (forward-only reads).
    virtual void begin(int recordCount) = 0;
    // The query stands on the record; number counts from 1.
    virtual void record(int number, const Query& source) = 0;
    virtual void end() = 0;
    // What the user should know about a file that was written all the same.
    virtual QStringList warnings() const { return {}; }
};

// Raises an error when reading the query's result stopped at an error: the
// rows read until then are not the whole result, and writing them would pass
// them off as complete.
void requireWholeResult(const Query& source);

enum class WalkFrom { First, Current };

// The one row loop of every export. It keeps the query's controls quiet and
// brings it back to its record afterwards (also on errors), starts from the
// first or the current record (a forward-only query always from its first),
// writes up to limit records (all when limit <= 0), reports progress after
// each one (progress may raise an error or an abort to stop: the old files
// then stay as they were) and commits files when the writer has ended.
// Returns the number of records written.
int writeRecords(Query& source, RecordWriter& writer, FileReplacement& files, WalkFrom from,
                 int limit, const std::function<void(int written)>& progress);
