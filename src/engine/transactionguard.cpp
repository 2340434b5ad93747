/*
 * Opens a savepoint or a transaction when constructed and ends it once, by commit or by the
 * rollback the destructor attempts; m_done keeps a second end from reaching the connection.
 */
#include "engine/transactionguard.h"

#include "engine/database.h"
#include "engine/engineerror.h"

TransactionGuard::TransactionGuard(Database& db, const QString& savepoint)
    : m_conn(db.connection()), m_releasesSavepoints(db.capabilities().releasesSavepoints),
      m_savepoint(savepoint), m_nested(m_conn.inTransaction()) {
    // A connection already inside a transaction cannot start another, so the work is bounded by a
    // named savepoint instead.
    if (m_nested)
        m_conn.execute(QStringLiteral("SAVEPOINT ") + m_savepoint);
    else
        m_conn.startTransaction(db.TransIsolation());
}

TransactionGuard::~TransactionGuard() { rollback(); }

void TransactionGuard::commit() {
    if (m_done)
        return;
    if (!m_nested)
        m_conn.commit();
    else if (m_releasesSavepoints)
        m_conn.execute(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    m_done = true;
}

void TransactionGuard::rollback() noexcept {
    if (m_done)
        return;
    // Set before trying, so a rollback that throws is not tried again by the destructor.
    m_done = true;
    try {
        if (m_nested)
            m_conn.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
        else
            m_conn.rollback();
    } catch (...) {
    }
}
