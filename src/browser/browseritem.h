#pragma once

#include <QList>
#include <QString>

// One entry of the object browser: a schema, a folder of a schema or a
// table, a database object, or a part of a table.
struct BrowserItem {
    enum Kind {
        Root,
        Schema,
        Folder,
        Table,
        View,
        MaterializedView,
        Sequence,
        Function,
        Procedure,
        Column,
        Key,
        Index,
        Trigger,
        Note, // a reading or failure line, not an object
    };
    // What a folder holds.
    enum Group {
        NoGroup,
        Tables,
        Views,
        MaterializedViews,
        Sequences,
        Functions,
        Procedures,
        Columns,
        Keys,
        Indexes,
        Triggers,
        Partitions,
    };

    Kind kind = Root;
    Group group = NoGroup;
    QString schema;    // the schema it lives in (empty where the server has none)
    QString table;     // for a table's parts and folders: the table
    QString name;      // as the server spells it
    QString detail;    // a column's type and nullability, a key's definition...
    QString key;       // what the server identifies a routine by (its oid)
    QString arguments; // a routine's argument types, shown after its name
    bool expandable = false;

    // Tables, views and the other objects a filter narrows.
    bool isObject() const { return kind >= Table && kind <= Procedure; }
    // Objects whose rows can be read with SELECT.
    bool hasRows() const { return kind >= Table && kind <= MaterializedView; }
    // The name as the tree shows it (a routine with its arguments).
    QString label() const {
        return kind == Function || kind == Procedure
                   ? name + QLatin1Char('(') + arguments + QLatin1Char(')')
                   : name;
    }
};

// A table's column with what the server tells about it.
struct ColumnDetail {
    QString name;
    QString type;
    bool notNull = false;
    QString defaultValue;
    bool primaryKey = false;
};
