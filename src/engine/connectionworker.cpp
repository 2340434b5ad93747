#include "engine/connectionworker.h"

#include "engine/engineerror.h"
#include "engine/serverwait.h"

#include <algorithm>
#include <thread>

ConnectionWorker::ConnectionWorker() {
    setObjectName(QStringLiteral("vantelo-connection"));
    start();
}

ConnectionWorker::~ConnectionWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    wait();
}

void ConnectionWorker::push(Task task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void ConnectionWorker::post(std::function<void()> work) { push({std::move(work), nullptr}); }

void ConnectionWorker::call(std::function<void()> work, std::function<void()> cancel) {
    // A command started while another waits on this connection (from the
    // waiting loop) would run out of order: refuse it.
    if (m_waiting)
        throw EngineError(QStringLiteral("Another statement is still running on this connection."));
    auto pending = std::make_shared<PendingCall>(std::move(cancel));
    push({std::move(work), pending});
    m_waiting = true;
    ServerWait::setBusy(true);
    struct Done {
        ConnectionWorker& w;
        ~Done() {
            w.m_waiting = false;
            ServerWait::setBusy(false);
        }
    } done{*this};
    ServerWait::current().wait(*pending);
    pending->waitFor(-1); // a way of waiting that returned early still waits
    if (!pending->error())
        return;
    if (pending->cancelRequested()) {
        try {
            std::rethrow_exception(pending->error());
        } catch (const EngineError& e) {
            throw StatementCancelled(e.message());
        }
    }
    std::rethrow_exception(pending->error());
}

void ConnectionWorker::run() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        std::exception_ptr error;
        try {
            task.work();
        } catch (...) {
            error = std::current_exception();
        }
        if (task.pending)
            task.pending->finish(error);
    }
}

namespace {
// A caller asking for blocks at least this big reads on through the result:
// the next block is read while it works on this one.
constexpr int readAheadFrom = 1024;
} // namespace

// Rows read on the worker before the caller asked for them: a block read
// ahead, or the rest of a result read to free the connection. Only the
// worker touches it until the caller's next call, which runs after it.
struct ReadAhead {
    explicit ReadAhead(int columns) : rows(columns) {}
    RowStore rows;
    int taken = 0; // rows already handed to the caller
    bool atEnd = false;
    std::exception_ptr error;

    int left() const { return rows.rowCount() - taken; }
    // Hands up to n rows (all when n < 0) to into: the whole block as it is
    // when it all goes, copies otherwise.
    int take(int n, RowStore& into) {
        if (taken == 0 && (n < 0 || n >= rows.rowCount())) {
            const int all = rows.rowCount();
            into.appendRows(std::move(rows));
            return all;
        }
        const int count = n < 0 ? left() : std::min(n, left());
        rows.copyRows(taken, count, into);
        taken += count;
        return count;
    }
};

// A cursor whose driver cursor lives on the connection's worker.
class ThreadedCursor : public Cursor {
public:
    ThreadedCursor(ThreadedConnection& conn, std::unique_ptr<Cursor> inner)
        : m_conn(conn), m_inner(std::move(inner)), m_columns(m_inner->columns()),
          m_atEnd(m_inner->atEnd()) {
        m_conn.m_cursors.add(this);
    }

    ~ThreadedCursor() override {
        m_conn.m_cursors.remove(this);
        // Released on its own thread, after a block read ahead and before
        // anything posted after it.
        m_conn.m_worker.post([inner = m_inner.release()] { delete inner; });
    }

    const QList<ColumnInfo>& columns() const override { return m_columns; }
    bool atEnd() const override { return m_atEnd; }

    int fetch(int maxRows, RowStore& into) override {
        // The rows are read into a block of their own: the caller's store
        // stays the caller's while it repaints during the wait.
        RowStore block(into.columnCount());
        int got = 0;
        try {
            m_conn.run(
                [&](DriverConnection&) {
                    got = readInto(maxRows, block);
                    // Queued from here, the next block is read as soon as this
                    // call ends, without waiting for the caller to wake.
                    if (!m_ahead && !m_atEnd && maxRows >= readAheadFrom)
                        readAhead(maxRows);
                },
                false);
        } catch (...) {
            into.appendRows(std::move(block)); // what arrived before the failure is kept
            throw;
        }
        into.appendRows(std::move(block));
        return got;
    }

    // The rest of the rows wait here, read in blocks so the wait shows them
    // coming and Esc stops it.
    void requestDrain() override {
        while (!m_atEnd) {
            if (!m_ahead)
                m_ahead = std::make_shared<ReadAhead>(int(m_columns.size()));
            const auto ahead = m_ahead;
            m_conn.run(
                [&](DriverConnection&) {
                    if (ahead->error)
                        return;
                    try {
                        m_inner->fetch(drainBlock, ahead->rows);
                    } catch (...) {
                        ahead->error = std::current_exception();
                    }
                    ahead->atEnd = m_inner->atEnd();
                },
                false);
            if (ahead->error) {
                // Told at the fetch that reaches these rows; the other
                // statement meets the connection as the failure left it.
                return;
            }
            if (ahead->atEnd)
                break;
            ServerWait::current().rowsFetched(ahead->left());
        }
    }

private:
    static constexpr int drainBlock = 4096;

    // On the worker: rows read ahead first, then from the driver.
    int readInto(int maxRows, RowStore& block) {
        int got = 0;
        if (m_ahead) {
            got = m_ahead->take(maxRows, block);
            if (m_ahead->left() > 0)
                return got; // the rest waits for the next call
            const std::shared_ptr<ReadAhead> done = std::move(m_ahead);
            m_atEnd = done->atEnd;
            if (done->error)
                std::rethrow_exception(done->error);
        }
        if (m_atEnd || (maxRows >= 0 && got >= maxRows))
            return got;
        try {
            got += m_inner->fetch(maxRows < 0 ? -1 : maxRows - got, block);
        } catch (...) {
            m_atEnd = m_inner->atEnd();
            throw;
        }
        m_atEnd = m_inner->atEnd();
        return got;
    }

    void readAhead(int rows) {
        m_ahead = std::make_shared<ReadAhead>(int(m_columns.size()));
        m_conn.m_worker.post([ahead = m_ahead, inner = m_inner.get(), rows] {
            try {
                inner->fetch(rows, ahead->rows);
            } catch (...) {
                ahead->error = std::current_exception();
            }
            ahead->atEnd = inner->atEnd();
        });
    }

    ThreadedConnection& m_conn;
    std::unique_ptr<Cursor> m_inner;
    QList<ColumnInfo> m_columns;
    bool m_atEnd;
    std::shared_ptr<ReadAhead> m_ahead;
};

ThreadedConnection::ThreadedConnection(Factory make) : m_make(std::move(make)) {}

ThreadedConnection::~ThreadedConnection() {
    // The driver ends on its own thread; the worker then stops.
    m_driver = nullptr;
    m_worker.post([inner = m_inner.release()] { delete inner; });
}

void ThreadedConnection::noteState() {
    if (!m_inner)
        return;
    m_isOpen = m_inner->isOpen();
    m_inTransaction = m_inner->inTransaction();
    m_lost = m_inner->lost();
    m_lostTransaction = m_inner->lostTransaction();
}

void ThreadedConnection::run(const std::function<void(DriverConnection&)>& work, bool drain) {
    if (!m_inner)
        throw EngineError(QStringLiteral("The connection is not open."));
    // Results still streaming are read to their end here, on the caller's
    // thread, as their owners keep them.
    if (drain)
        m_cursors.drain();
    m_worker.call(
        [&] {
            struct Note {
                ThreadedConnection& c;
                ~Note() { c.noteState(); }
            } note{*this};
            work(*m_inner);
        },
        [this] { cancel(); });
}

DriverCapabilities ThreadedConnection::open(const ConnectSettings& settings) {
    DriverCapabilities capabilities;
    m_worker.call(
        [&] {
            if (!m_inner) {
                m_inner = m_make();
                m_driver = m_inner.get();
            }
            struct Note {
                ThreadedConnection& c;
                ~Note() { c.noteState(); }
            } note{*this};
            capabilities = m_inner->open(settings);
        },
        [this] { cancel(); });
    return capabilities;
}

void ThreadedConnection::close() {
    if (m_inner)
        run([](DriverConnection& c) { c.close(); });
}

void ThreadedConnection::startTransaction(TTransIsolation isolation) {
    run([&](DriverConnection& c) { c.startTransaction(isolation); });
}

void ThreadedConnection::commit() {
    run([](DriverConnection& c) { c.commit(); });
}

void ThreadedConnection::rollback() {
    run([](DriverConnection& c) { c.rollback(); });
}

std::unique_ptr<Cursor> ThreadedConnection::openCursor(const QString& sql) {
    std::unique_ptr<Cursor> inner;
    run([&](DriverConnection& c) { inner = c.openCursor(sql); });
    return std::make_unique<ThreadedCursor>(*this, std::move(inner));
}

std::optional<QList<ColumnInfo>> ThreadedConnection::describeColumns(const QString& sql) {
    std::optional<QList<ColumnInfo>> columns;
    run([&](DriverConnection& c) { columns = c.describeColumns(sql); });
    return columns;
}

std::optional<bool> ThreadedConnection::returnsRows(const QString& sql) {
    std::optional<bool> rows;
    run([&](DriverConnection& c) { rows = c.returnsRows(sql); });
    return rows;
}

std::optional<QList<QStringList>> ThreadedConnection::catalogueColumns() {
    std::optional<QList<QStringList>> rows;
    run([&](DriverConnection& c) { rows = c.catalogueColumns(); });
    return rows;
}

qint64 ThreadedConnection::execute(const QString& sql) {
    qint64 n = 0;
    run([&](DriverConnection& c) { n = c.execute(sql); });
    return n;
}

qint64 ThreadedConnection::executeStatement(const QString& sql) {
    qint64 n = 0;
    run([&](DriverConnection& c) { n = c.executeStatement(sql); });
    return n;
}

qint64 ThreadedConnection::executeParams(const QString& sql, const QList<Param>& params,
                                         RowStore* returned) {
    qint64 n = 0;
    RowStore block(returned ? returned->columnCount() : 0);
    run([&](DriverConnection& c) {
        n = c.executeParams(sql, params, returned ? &block : nullptr);
    });
    if (returned)
        returned->appendRows(std::move(block));
    return n;
}

TableMeta ThreadedConnection::describeTable(const QString& tableText, unsigned oid) {
    TableMeta meta;
    run([&](DriverConnection& c) { meta = c.describeTable(tableText, oid); });
    return meta;
}

void ThreadedConnection::cancel() {
    // The driver's cancel is safe from any thread. One that may block goes to
    // a thread of its own, so a host that stops answering holds only that.
    DriverConnection* c = m_driver.load();
    if (!c)
        return;
    if (auto request = c->cancelRequest())
        std::thread(std::move(request)).detach();
    else
        c->cancel();
}
