#pragma once

#include "sql/databasekind.h"

#include <QChar>
#include <QString>
#include <QStringView>

// How a name (of a table, a column, a routine) is written in SQL text so
// the server reads back exactly that name.
namespace SqlIdentifiers {

// True when the server would read name, written bare, as another name or
// not as a name at all: PostgreSQL folds bare names to lower case, Oracle
// to upper case, SQLite compares them without case; a reserved word, a
// blank, a quote or a leading digit needs quotes everywhere.
bool needsQuotes(QStringView name, SqlDialect dialect);

// name between quote characters (the connection's: ", ` or [ ]), a quote
// inside doubled.
QString quoteIdentifier(const QString& name, QChar quote = u'"');

// name as it is written in SQL: bare where the server reads it back as the
// same name, quoted otherwise.
QString quoteIdentifierIfNeeded(const QString& name, SqlDialect dialect, QChar quote = u'"');

// The name a written one stands for: without its quotes (a doubled quote
// read as one) and, bare, folded as the server folds it.
QString nameOf(QStringView written, SqlDialect dialect, QChar quote = u'"');

// True for a word the dialect reserves (any letter case).
bool isReserved(QStringView word, SqlDialect dialect);

} // namespace SqlIdentifiers
