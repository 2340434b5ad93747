#pragma once

#include "engine/driver.h"

#include <QSqlDatabase>
#include <mutex>

struct sqlite3;

// SQLite, and Oracle through Qt's own client plugin where installed, through Qt SQL, each on a
// connection of its own name.
class QtSqlConnection : public DriverConnectionBase {
public:
    QtSqlConnection() = default;
    ~QtSqlConnection() override;

    DriverCapabilities open(const ConnectSettings& settings) override;
    void close() override;
    bool isOpen() const override;

    void startTransaction(TTransIsolation isolation) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_inTransaction; }

    std::unique_ptr<Cursor> openCursor(const QString& sql) override;
    std::optional<bool> returnsRows(const QString& sql) override;
    qint64 execute(const QString& sql) override;
    qint64 executeParams(const QString& sql, const QList<Param>& params,
                         RowStore* returned) override;

    TableMeta describeTable(const QString& tableText, unsigned oid) override;

    // Qt's Oracle client plugin (QOCI) is installed.
    static bool hasOracleClient();

    // SQLite: interrupts the running statement, from any thread. Qt's Oracle
    // driver offers no way; its statements end by themselves.
    void cancel() override;

private:
    QSqlDatabase database() const;
    [[noreturn]] void fail(const class QSqlError& error) const;
    // The same, with the place in sql where SQLite says the error is.
    [[noreturn]] void failIn(const class QSqlError& error, const QString& sql) const;

    QString m_name;
    QString m_password;
    bool m_sqlite = false; // otherwise Oracle
    bool m_inTransaction = false;
    std::mutex m_cancelMutex;
    sqlite3* m_sqliteHandle = nullptr;
};
