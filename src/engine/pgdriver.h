#pragma once

#include "engine/driver.h"

#include <memory>
#include <mutex>

struct pg_cancel;
struct pg_conn;
struct pg_result;

// PostgreSQL straight on libpq: values stay in the server's text form (exact
// numerics, microsecond timestamps, padded chars) and rows are streamed one by
// one as they arrive (single-row mode).
class PgConnection : public DriverConnectionBase {
public:
    PgConnection() = default;
    ~PgConnection() override;

    DriverCapabilities open(const ConnectSettings& settings) override;
    void close() override;
    bool isOpen() const override;

    void startTransaction(TTransIsolation isolation) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    bool lost() const override;
    bool lostTransaction() const override { return lost() && m_lastTxOpen; }

    std::unique_ptr<Cursor> openCursor(const QString& sql) override;
    std::optional<QList<ColumnInfo>> describeColumns(const QString& sql) override;
    std::optional<bool> returnsRows(const QString& sql) override;
    qint64 execute(const QString& sql) override;
    qint64 executeStatement(const QString& sql) override;
    qint64 executeParams(const QString& sql, const QList<Param>& params,
                         RowStore* returned) override;

    TableMeta describeTable(const QString& tableText, unsigned oid) override;

    // The server's cancel request, from any thread.
    void cancel() override;
    std::function<void()> cancelRequest() override;

    pg_conn* handle() const { return m_conn; }
    // Raises the error of a failed result (and clears it); returns it otherwise.
    pg_result* check(pg_result* result);

private:
    friend class PgCursor;
    QList<QStringList> queryRows(const QString& sql, const QStringList& params);
    void cursorStarted();
    void cursorFinished();
    // The savepoint around a user statement inside a transaction: set before
    // it runs, released after it, or rolled back to when it failed.
    bool beginStatement();
    void endStatement();
    void endStatementQuietly() noexcept;
    void noteTransactionStatus();
    // Ends a COPY the program cannot serve and raises why.
    [[noreturn]] void endCopy(pg_result* res);

    pg_conn* m_conn = nullptr;
    std::mutex m_cancelMutex;
    std::shared_ptr<pg_cancel> m_cancel; // kept by a cancel still under way
    QString m_password;
    bool m_streaming = false;
    bool m_txBeforeStream = false;
    bool m_statementSavepoint = false;
    bool m_lastTxOpen = false;
};
