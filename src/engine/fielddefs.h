#pragma once

#include "engine/fieldtype.h"

#include <QList>
#include <QString>

class Query;

// The definition of one result column.
class TFieldDef {
public:
    TFieldDef(QString name, TFieldType type, int size)
        : m_name(std::move(name)), m_type(type), m_size(size) {}
    QString Name() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    int Size() const { return m_size; }

private:
    QString m_name;
    TFieldType m_type;
    int m_size;
};

// A query's column definitions, refreshed by Update.
class TFieldDefs {
public:
    explicit TFieldDefs(Query* query) : m_query(query) {}
    // Reads the definitions of the open result (of the statement, when closed).
    void Update();
    int Count() const { return int(m_defs.size()); }
    const TFieldDef& operator[](int i) const { return m_defs[i]; }
    const TFieldDef& Items(int i) const { return m_defs[i]; }
    void clear() { m_defs.clear(); }

private:
    friend class Query;
    Query* m_query;
    QList<TFieldDef> m_defs;
};
