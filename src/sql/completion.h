#pragma once

#include "sql/catalogue.h"
#include "sql/databasekind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The names and words offered at a place of an SQL text, with no editor
// behind it: columns of the tables the statement reads, tables, schemas,
// the database's own routines, the server's functions and keywords; after
// "schema." that schema's tables, after "table." or "alias." its columns.
// Names come written as the server reads them back (quoted where needed,
// in quotes when the user opened one); words come in the case the user
// types them in.
namespace SqlCompletion {

enum class Kind { Column, Table, Schema, Routine, Function, Keyword };

struct Candidate {
    QString text; // as it is inserted
    Kind kind = Kind::Keyword;
    bool operator==(const Candidate&) const = default;
};

} // namespace SqlCompletion

// A list of many thousand candidates grows by moving them, not copying.
Q_DECLARE_TYPEINFO(SqlCompletion::Candidate, Q_RELOCATABLE_TYPE);

namespace SqlCompletion {

struct Completion {
    qsizetype start = 0; // the typed word that a candidate replaces: from start
    QString typed;       // up to the position
    QList<Candidate> candidates;
    // What is typed is a whole candidate already: nothing to offer.
    bool exact = false;
    QStringList texts() const;
};

// The completion at position (0 to the text's length) of text.
Completion complete(QStringView text, qsizetype position, const SqlCatalogue& catalogue,
                    SqlDialect dialect);

// The server's own functions, in lower case.
const QStringList& functions(SqlDialect dialect);

} // namespace SqlCompletion
