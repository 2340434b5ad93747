#pragma once

#include "engine/fieldtype.h"
#include "export/localtable.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <algorithm>
#include <memory>

class Query;
class RowSpool;

// A source column as a local table receives it.
struct TableField {
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;
    int precision = 0;
};

// One record's values as a writer reads them: the source's current record,
// or one read back from a spool.
class TableRecord {
public:
    virtual ~TableRecord() = default;
    virtual bool isNull(int column) const = 0;
    // The value in the engine's canonical text; valid until the next record.
    virtual QByteArrayView bytes(int column) const = 0;
};

// Writes one local table: the batch copy defines the fields, creates the
// table, appends the records and finishes. The source is read once. Where a
// field's size waits for the data (a number without a declared size, text
// of any length), each record is measured as it comes and kept in a spool
// beside the table, and the table is written from the spool at the finish.
// Files are written under temporary names and replace the old table only
// when finish succeeds; a writer destroyed before that leaves the old table
// as it was, and no spool.
class TableWriter {
public:
    TableWriter();
    virtual ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    // Checks the fields against what the type can hold; raises an error
    // naming the first field it cannot.
    virtual void define(const QList<TableField>& fields) = 0;
    void create();
    // Appends the source's current record.
    void append(const Query& source);
    void finish();

protected:
    // The table's main file (the spool goes beside it).
    virtual QString target() const = 0;
    virtual bool sizesFromData() const = 0;
    // Reserves the files (before the first record, so a folder that cannot
    // take them fails the copy at once).
    virtual void reserveFiles() = 0;
    // Widens the fields sized from the data to hold a record's values.
    virtual void measure(const TableRecord&) {}
    // Sizes the fields and creates the files.
    virtual void createFiles() = 0;
    virtual void write(const TableRecord& record) = 0;
    virtual void finishFiles() = 0;

private:
    int m_columns = 0;
    std::unique_ptr<RowSpool> m_spool;
};

// Errors about one field name it, the same way for every writer.
[[noreturn]] void fieldError(const TableField& field, const QString& reason);

// Whether any column of a writer takes its size from the data.
template <class Columns> bool anySizedFromData(const Columns& columns) {
    return std::any_of(columns.begin(), columns.end(),
                       [](const auto& c) { return c.sizeFromData; });
}

// Widens a numeric column sized from the data to hold a value (in the
// engine's canonical text); a value that is no number is the field's error.
void widenDigits(const TableField& field, QByteArrayView value, int& intDigits, int& fracDigits);
