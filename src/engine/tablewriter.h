#pragma once

#include "engine/fieldtype.h"
#include "engine/localtable.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <memory>

class Query;

// A source column as a local table receives it.
struct TableField {
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;
    int precision = 0;
};

// Writes one local table: the batch copy defines the fields, lets the writer
// see every record once when it sizes fields from the data, creates the
// files, appends the records and finishes. Files are written under temporary
// names and replace the old table only when finish succeeds; a writer
// destroyed before that leaves the old table as it was.
class TableWriter {
public:
    virtual ~TableWriter() = default;

    // Checks the fields against what the type can hold; raises an error
    // naming the first field it cannot.
    virtual void define(const QList<TableField>& fields) = 0;
    virtual bool wantsScan() const { return false; }
    // The source's current record, before create (only when wantsScan).
    virtual void scan(const Query&) {}
    virtual void create() = 0;
    // Appends the source's current record.
    virtual void append(const Query& source) = 0;
    virtual void finish() = 0;
};

// The writer of a table type (not ttDefault) for the table's main file.
std::unique_ptr<TableWriter> makeTableWriter(TTableType type, const QString& path);

// Errors about one field name it, the same way for every writer.
[[noreturn]] void fieldError(const TableField& field, const QString& reason);

// Whether any column of a writer takes its size from the data.
template <class Columns> bool anySizedFromData(const Columns& columns) {
    return std::any_of(columns.begin(), columns.end(),
                       [](const auto& c) { return c.sizeFromData; });
}

// Widens a numeric column sized from the data to hold a value (in the
// engine's canonical text); a value that is no number is the field's error.
void widenDigits(const TableField& field, const QByteArray& value, int& intDigits, int& fracDigits);
