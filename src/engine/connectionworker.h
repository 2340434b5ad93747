#pragma once

#include "engine/driver.h"

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class PendingCall;

// The thread that owns one driver connection: every call on the driver's
// handle runs here, one at a time in the order given, while the calling
// thread waits through ServerWait (and may cancel).
class ConnectionWorker : public QThread {
public:
    ConnectionWorker();
    ~ConnectionWorker() override; // runs what was posted, then ends

    // Runs work here and waits for it; its exception is raised again in the
    // caller. cancel is what stops it on the server.
    void call(std::function<void()> work, std::function<void()> cancel);
    // Runs work here later without waiting (releasing a cursor).
    void post(std::function<void()> work);

protected:
    void run() override;

private:
    struct Task {
        std::function<void()> work;
        std::shared_ptr<PendingCall> pending; // null when nobody waits
    };
    void push(Task task);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    bool m_stop = false;
    bool m_waiting = false;
};

// Any driver connection, run on a worker thread of its own. The driver is
// made, used and destroyed there (a Qt SQL connection must stay on the thread
// that opened it); rows cross to the caller in blocks, and the state the
// caller asks for between calls is kept from the end of the last call. Every
// call of the interface is forwarded: it is final over a pure interface, so a
// call added there does not build until it is forwarded here.
class ThreadedConnection final : public DriverConnection {
public:
    using Factory = std::function<std::unique_ptr<DriverConnection>()>;
    explicit ThreadedConnection(Factory make);
    ~ThreadedConnection() override;

    DriverCapabilities open(const ConnectSettings& settings) override;
    void close() override;
    bool isOpen() const override { return m_isOpen; }

    void startTransaction(TTransIsolation isolation) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_inTransaction; }
    bool lost() const override { return m_lost; }
    bool lostTransaction() const override { return m_lostTransaction; }

    std::unique_ptr<Cursor> openCursor(const QString& sql) override;
    std::optional<QList<ColumnInfo>> describeColumns(const QString& sql) override;
    std::optional<bool> returnsRows(const QString& sql) override;
    std::optional<QList<QStringList>> catalogueColumns() override;
    qint64 execute(const QString& sql) override;
    qint64 executeStatement(const QString& sql) override;
    qint64 executeParams(const QString& sql, const QList<Param>& params,
                         RowStore* returned) override;

    TableMeta describeTable(const QString& tableText, unsigned oid) override;

    void cancel() override;
    // cancel() already hands a request that may block to a thread of its own.
    std::function<void()> cancelRequest() override { return {}; }

private:
    friend class ThreadedCursor;
    // Runs work on the worker with the driver, then notes its state.
    void run(const std::function<void(DriverConnection&)>& work, bool drain = true);
    void noteState();

    Factory m_make;
    std::unique_ptr<DriverConnection> m_inner;
    std::atomic<DriverConnection*> m_driver = nullptr; // for cancel, from any thread
    ConnectionWorker m_worker;
    std::atomic<bool> m_isOpen = false;
    std::atomic<bool> m_inTransaction = false;
    std::atomic<bool> m_lost = false;
    std::atomic<bool> m_lostTransaction = false;
    OpenCursors m_cursors;
};
