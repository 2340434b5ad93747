#pragma once

#include "engine/driver.h"

#include <QTimeZone>
#include <mutex>

// Any ODBC source (and Oracle through its vendor's ODBC driver) straight on
// the ODBC API: values are read as exact text (numerics as digits, timestamps
// with their whole fraction) in blocks of rows into bound column arrays, and
// parameters go out as text or as timestamp structures with nanoseconds.
class OdbcConnection : public DriverConnectionBase {
public:
    OdbcConnection() = default;
    ~OdbcConnection() override;

    DriverCapabilities open(const ConnectSettings& settings) override;
    void close() override;
    bool isOpen() const override;

    void startTransaction(TTransIsolation isolation) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_inTransaction; }
    bool lost() const override;
    bool lostTransaction() const override { return m_inTransaction && lost(); }

    std::unique_ptr<Cursor> openCursor(const QString& sql) override;
    std::optional<bool> returnsRows(const QString& sql) override;
    std::optional<QList<QStringList>> catalogueColumns() override;
    qint64 execute(const QString& sql) override;
    qint64 executeParams(const QString& sql, const QList<Param>& params,
                         RowStore* returned) override;

    TableMeta describeTable(const QString& tableText, unsigned oid) override;

    void cancel() override;

    // Handles for the cursor; opaque outside the driver.
    void* handle() const { return m_dbc; }

private:
    friend class OdbcCursor;
    bool onSqlite() const { return m_can.server == SqlDialect::SQLite; }
    bool onPostgres() const { return m_can.server == SqlDialect::PostgreSQL; }
    void* newStatement();
    void* executeDirect(const QString& sql, short& rc);
    void refuseClientCopy(const QString& sql) const;
    void freeStatement(void* stmt);
    // Marks the statement whose calls cancel() may stop (null: none).
    void setRunning(void* stmt);
    // The handle's diagnostics (or fallback), without the password.
    QString errorText(short handleType, void* handle, const QString& fallback) const;
    [[noreturn]] void fail(short handleType, void* handle, const QString& fallback) const;
    void check(short rc, short handleType, void* handle) const;
    void setAutocommit(bool on);
    QList<QStringList> catalogRows(void* stmt, int columns);
    // PostgreSQL: the session's TimeZone setting.
    QTimeZone sessionZone();

    void* m_dbc = nullptr;
    QString m_password;
    bool m_inTransaction = false;
    DriverCapabilities m_can;
    bool m_blockGetData = false; // SQLGetData on a row of a block (after SQLSetPos)
    std::mutex m_runningLock;
    void* m_running = nullptr;

    // For the cursor's bindings, found at connecting: psqlODBC, known by its
    // library's name; and whether its SQL_C_CHAR text is UTF-8, as it is when
    // the locale it took then is.
    bool isPsqlodbc() const { return m_psqlodbc; }
    bool narrowTextIsUtf8() const { return m_narrowTextUtf8; }
    bool driverTextIsUtf8() const;
    bool m_psqlodbc = false;
    bool m_narrowTextUtf8 = false;
};
