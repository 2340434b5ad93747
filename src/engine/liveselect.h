#pragma once

#include <QList>
#include <QString>

// The shape of a SELECT that can open as a live (editable) result: plain
// columns of one table, optionally filtered and ordered.
struct LiveSelect {
    struct Item {
        bool star = false;
        QString column; // unquoted column name when not a star
    };
    bool ok = false;
    QString reason; // why it cannot be live
    QString table;  // the table as written (quotes kept)
    QList<Item> items;

    static LiveSelect parse(const QString& sql);
};
