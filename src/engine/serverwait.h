#pragma once

#include <QElapsedTimer>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

// One call running on a connection's worker thread, seen from the thread
// that waits for it.
class PendingCall {
public:
    explicit PendingCall(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}

    bool done() const;
    // Blocks up to ms milliseconds (all the way when ms < 0); true once done.
    bool waitFor(int ms);
    // Called once, on the worker thread, when the call ends (at once when it
    // already has); cleared with an empty function. Runs under the call's
    // lock: it may only post an event.
    void setNotifier(std::function<void()> notify);
    // Asks the server to stop the call; harmless after it ended.
    void cancel();
    bool cancelRequested() const;

    // The worker's side.
    void finish(std::exception_ptr error);
    std::exception_ptr error() const { return m_error; }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    bool m_cancelRequested = false;
    std::exception_ptr m_error;
    std::function<void()> m_notify;
    std::function<void()> m_cancel;
};

// How a thread waits for the server. The engine's own way blocks; the
// application installs one that keeps its window alive meanwhile.
class ServerWait {
public:
    virtual ~ServerWait() = default;
    // Returns once call.done().
    virtual void wait(PendingCall& call) = 0;
    // Rows read so far by a long read of a whole result.
    virtual void rowsFetched(int rows) { (void)rows; }

    // The way in use; the blocking one unless another is installed.
    static ServerWait& current();
    // Installs a way of waiting (nullptr: back to the blocking one).
    static void install(ServerWait* wait);
    // Whether a call is being waited for now (a nested command must not run).
    static bool busy();

private:
    friend class ConnectionWorker;
    static void setBusy(bool busy);
};
