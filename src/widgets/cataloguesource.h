#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A table or view of the connected database and its columns.
struct CatalogueTable {
    QString schema; // empty where the database has none (SQLite)
    QString name;
    QStringList columns;
};

// The names the editor completes, read from the connected database.
class CatalogueSource {
public:
    virtual ~CatalogueSource() = default;
    // What has been read so far; empty without a connection or while reading.
    virtual QList<CatalogueTable> tables() const = 0;
    // Reads the catalogue again (on its own connection, in the background).
    virtual void refresh() = 0;
};
