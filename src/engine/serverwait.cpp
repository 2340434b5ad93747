#include "engine/serverwait.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>

namespace {
class BlockingWait : public ServerWait {
public:
    void wait(PendingCall& call) override { call.waitFor(-1); }
};

BlockingWait g_blocking;
ServerWait* g_current = nullptr;
std::atomic<int> g_busy = 0;
} // namespace

bool PendingCall::done() const {
    std::lock_guard lock(m_mutex);
    return m_done;
}

bool PendingCall::waitFor(int ms) {
    std::unique_lock lock(m_mutex);
    if (ms < 0)
        m_ended.wait(lock, [this] { return m_done; });
    else
        m_ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_done; });
    return m_done;
}

void PendingCall::setNotifier(std::function<void()> notify) {
    std::lock_guard lock(m_mutex);
    if (m_done && notify) {
        notify();
        return;
    }
    m_notify = std::move(notify);
}

void PendingCall::cancel() {
    {
        std::lock_guard lock(m_mutex);
        if (m_done)
            return;
        m_cancelRequested = true;
    }
    // The driver's cancel is safe from any thread; a call that ends meanwhile
    // leaves the server nothing to stop.
    if (m_cancel)
        m_cancel();
}

bool PendingCall::cancelRequested() const {
    std::lock_guard lock(m_mutex);
    return m_cancelRequested;
}

void PendingCall::finish(std::exception_ptr error) {
    std::lock_guard lock(m_mutex);
    m_error = std::move(error);
    m_done = true;
    m_ended.notify_all();
    if (m_notify) {
        m_notify();
        m_notify = nullptr;
    }
}

namespace {
// The installed way and the busy count belong to the application's thread;
// a worker of our own (the catalogue's reader) simply blocks.
bool onMainThread() {
    return !QCoreApplication::instance() ||
           QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

ServerWait& ServerWait::current() { return g_current && onMainThread() ? *g_current : g_blocking; }
void ServerWait::install(ServerWait* wait) { g_current = wait; }
bool ServerWait::busy() { return g_busy > 0; }
void ServerWait::setBusy(bool busy) {
    if (onMainThread())
        g_busy += busy ? 1 : -1;
}
