#pragma once

#include "browser/browseritem.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// What the server's catalogue says about its objects, one level at a time,
// in the catalogue's own terms for each server (PostgreSQL, also behind
// ODBC; SQLite; Oracle; the information schema for other servers). Runs on
// the connection it is given; the caller chooses which and on what thread.
namespace ObjectCatalogue {

// The entries under parent (the root: the schemas).
QList<BrowserItem> children(Database& db, const BrowserItem& parent);
// The text that creates a table (with its keys and indexes), a view or a
// routine, as the server describes it.
QString definition(Database& db, const BrowserItem& item);
// SELECT COUNT(*) of a table or view.
qint64 rowCount(Database& db, const BrowserItem& item);
// A table's columns, in table order.
QList<ColumnDetail> columns(Database& db, const QString& schema, const QString& table);
// Every row of a query, its cells as text (empty for NULL).
QList<QStringList> rows(Database& db, const QString& sql);

} // namespace ObjectCatalogue
