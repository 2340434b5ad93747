#pragma once

#include <QString>

// How the execute command reads and rewrites the text it runs.
namespace CaseFolding {

// A live query's letters outside single-quoted literals, folded for the
// database kind: upper case for Oracle (0), lower case for PostgreSQL (1),
// unchanged otherwise. Only the ASCII letters change. A quote flips the
// literal state before the character is judged, so the opening quote and the
// literal stay as typed; double quotes and comments are not special.
QString foldLiveQuery(const QString& text, int databaseKind);

// True when the first six characters, upper-cased (ASCII only), are SELECT.
bool isSelect(const QString& trimmedText);

} // namespace CaseFolding
