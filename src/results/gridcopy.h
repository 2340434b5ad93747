#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Query;

// A block of a result's cells as text for the clipboard: the rows and
// columns given (stored rows, result columns, in the order shown).
struct CellBlock {
    const Query* query = nullptr;
    QList<int> rows;
    QList<int> columns;
    bool titles = false; // the column titles come first
};

namespace GridCopy {

// Tab-separated lines, as spreadsheets paste them: a value holding a tab,
// a line break or a double quote is quoted, its quotes doubled; NULL is empty.
QString tabSeparated(const CellBlock& block);
// Comma-separated lines (RFC 4180), the titles first.
QString commaSeparated(const CellBlock& block);
// One INSERT statement a row into table; NULL as NULL, numbers bare, binary
// as a hexadecimal literal of the server's kind.
QString insertStatements(const CellBlock& block, const QString& table, bool postgres);

// The table a result's rows came from, as written in its SELECT; empty when
// it reads none or several.
QString tableOf(const QString& sql);

} // namespace GridCopy
