#pragma once

#include "sql/sqllexer.h"

#include <QList>
#include <QString>

// The statements of a text the execute command runs one after another.
// A text holding a procedural body whose inner semicolons the server reads
// itself (an Oracle block, a trigger, a routine written without quotes) is
// one statement, as it is sent today.
namespace ScriptStatements {

QList<SqlLexer::Range> split(const QString& text, SqlLexer::Dialect dialect);

// The first word of a statement's code (comments and blanks skipped),
// upper-cased (ASCII); empty when it starts with no word.
QString firstWord(QStringView statement, SqlLexer::Dialect dialect);

} // namespace ScriptStatements
