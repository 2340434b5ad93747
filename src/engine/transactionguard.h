#pragma once

#include "engine/driver.h"

class Database;

#include <QString>

// Makes a piece of work all-or-nothing on a connection: inside an open
// transaction it works in a savepoint, otherwise in a transaction of its own.
// Unless commit() is reached, leaving the scope rolls back to where it
// started, so an exception or an early return undoes the work.
class TransactionGuard {
public:
    // On the database's open connection, at its isolation level.
    TransactionGuard(Database& db, const QString& savepoint);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Keeps the work: releases the savepoint or commits the own transaction.
    void commit();
    // Undoes the work now; a failure of the rollback itself is not reported,
    // as the error that led here is the one to show.
    void rollback() noexcept;

    // True when the work runs inside a transaction that was already open.
    bool nested() const { return m_nested; }

private:
    DriverConnection& m_conn;
    bool m_releasesSavepoints;
    QString m_savepoint;
    bool m_nested;
    bool m_done = false;
};
