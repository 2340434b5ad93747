#pragma once

#include "sql/databasekind.h"

#include <QString>

// How the execute command reads and rewrites the text it runs.
namespace CaseFolding {

// A live query folded for the database kind: upper case for Oracle (0),
// lower case for PostgreSQL (1), unchanged otherwise. Only the unquoted SQL
// text folds, and in it only the ASCII letters. String literals (on
// PostgreSQL also E'' and dollar-quoted ones, on Oracle also q'[...]'),
// double-quoted identifiers and comments keep every character as typed: a
// folded literal would select other rows, and a folded quoted identifier
// names another object. Anything left open runs to the end of the text,
// unchanged.
QString foldLiveQuery(const QString& text, int databaseKind);
// The same, with the literals read as dialect writes them (the server's
// behind the connection, which an "Outros" login may not tell).
QString foldLiveQuery(const QString& text, int databaseKind, SqlDialect dialect);

// True when the first six characters, upper-cased (ASCII only), are SELECT.
bool isSelect(const QString& trimmedText);

} // namespace CaseFolding
