#pragma once

#include "sql/databasekind.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// A table or view of the connected database and its columns.
struct CatalogueTable {
    QString schema; // empty where the database has none (SQLite)
    QString name;
    QStringList columns;
};

// A function or procedure the database itself defines.
struct CatalogueRoutine {
    QString schema;
    QString name;
};

// What completion knows of a database: its tables with their columns, its
// own routines, and the character its connection quotes names with. Found
// by name through an index, so a catalogue of many thousand tables costs
// a keystroke nothing.
class SqlCatalogue {
public:
    SqlCatalogue() = default;
    // dialect: the server's, by which each name's written form is found
    // once here rather than at every keystroke.
    explicit SqlCatalogue(QList<CatalogueTable> tables, QList<CatalogueRoutine> routines = {},
                          QChar quote = u'"', SqlDialect dialect = SqlDialect::Generic);

    const QList<CatalogueTable>& tables() const { return m_tables; }
    const QList<CatalogueRoutine>& routines() const { return m_routines; }
    const QStringList& schemas() const { return m_schemas; }
    QChar quote() const { return m_quote; }
    SqlDialect dialect() const { return m_dialect; }
    // The names as SQL writes them for dialect() (quoted where needed), in
    // the order of tables(), of each table's columns and of routines().
    const QStringList& writtenTables() const { return m_writtenTables; }
    const QList<QStringList>& writtenColumns() const { return m_writtenColumns; }
    const QStringList& writtenRoutines() const { return m_writtenRoutines; }
    // False for a table whose name an earlier table has (in another schema).
    bool firstOfItsName(qsizetype table) const { return m_firstOfName[table]; }
    bool isEmpty() const { return m_tables.isEmpty() && m_routines.isEmpty(); }

    // The tables called name, in schema when that is given: those spelled
    // exactly so, or else those spelled so in any letter case.
    QList<const CatalogueTable*> find(const QString& name, const QString& schema = {}) const;
    bool hasSchema(const QString& name) const;

private:
    QList<CatalogueTable> m_tables;
    QList<CatalogueRoutine> m_routines;
    QStringList m_schemas;
    QChar m_quote = u'"';
    SqlDialect m_dialect = SqlDialect::Generic;
    QStringList m_writtenTables;
    QList<QStringList> m_writtenColumns;
    QStringList m_writtenRoutines;
    QList<bool> m_firstOfName;
    QHash<QString, QList<qsizetype>> m_byName; // lower-cased name -> indexes in m_tables
};

// The names the editor completes, read from the connected database.
class CatalogueSource {
public:
    virtual ~CatalogueSource() = default;
    // What has been read so far; empty without a connection or while reading.
    virtual std::shared_ptr<const SqlCatalogue> catalogue() const = 0;
    // Reads the catalogue again (on its own connection, in the background).
    virtual void refresh() = 0;
};
