/*
 * Runs posted work one job at a time on a worker thread that owns its own Database, and hands each
 * result back to the main thread. Each start creates a fresh shared Run holding the queue, the
 * flags and the login. Both the thread and m_run hold that Run, so a stop only drops m_run while
 * the thread drains out and marks the Run done. Threads stay in m_threads until joinFinished or
 * the destructor joins them, and answers from a Run that is no longer current are dropped.
 */
#include "browser/browserreader.h"

#include "engine/database.h"
#include "engine/session.h"
#include "platform/errors.h"

#include <QPointer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// State shared by the main thread and one worker; mutex guards jobs, stopped and done, and the
// condition variable wakes the worker when any of them changes.
struct BrowserReader::Run {
    struct Job {
        Work work;
        Done done;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopped = false;
    bool done = false;
    DatabaseCancelSlot database;
    LoginParams login;
    // The thread's own copy of the aliases, whatever the window's session does.
    std::optional<Session> session;
    Prepare prepare;
};

BrowserReader::BrowserReader(QObject* parent) : QObject(parent) {}

BrowserReader::~BrowserReader() {
    stop();
    for (Thread& t : m_threads)
        t.thread.join();
}

void BrowserReader::start(const LoginParams& login, Session* session, Prepare prepare) {
    stop();
    // Joins threads from earlier runs that have already marked their Run done, so finished threads
    // do not pile up in m_threads across logins.
    joinFinished();
    auto run = std::make_shared<Run>();
    run->login = login;
    // The worker gets its own copy of the given session, or of the default one when none is given,
    // so it never reads the caller's object.
    run->session.emplace(session ? *session : Session::defaultSession());
    run->prepare = std::move(prepare);
    m_run = run;
    Thread& t = m_threads.emplace_back();
    t.run = run;
    t.thread = std::thread([run, self = QPointer<BrowserReader>(this)] {
        Database db;
        DatabaseCancelSlot::Attached attached(run->database, db);
        db.setSession(&*run->session);
        db.setLogin(run->login);
        for (;;) {
            Run::Job job;
            {
                std::unique_lock lock(run->mutex);
                // Once stopped, the loop exits even if jobs remain.
                run->wake.wait(lock, [&] { return run->stopped || !run->jobs.empty(); });
                if (run->stopped)
                    break;
                job = std::move(run->jobs.front());
                run->jobs.pop_front();
            }
            QVariant value;
            QString error;
            try {
                // The connection opens on demand whenever it is not connected, and prepare runs
                // after each opening.
                if (!db.Connected()) {
                    db.Open();
                    if (run->prepare)
                        run->prepare(db);
                }
                value = job.work(db);
            } catch (const std::exception& e) {
                error = errorMessage(e);
                if (error.isEmpty())
                    error = QStringLiteral("Falha ao ler o catálogo");
            }
            // The value, the error and the job's Done are moved or copied into a call queued to
            // self's thread.
            QMetaObject::invokeMethod(
                self,
                [self, run, done = std::move(job.done), value, error] {
                    if (!self || self->m_run != run)
                        return; // a logout or a new login came first
                    // Only answers for the current run count down m_pending; stop has already
                    // reset it for the runs it cut loose.
                    --self->m_pending;
                    done(value, error);
                    emit self->answered();
                },
                Qt::QueuedConnection);
        }
        try {
            db.Close();
        } catch (...) {
            // The connection was going anyway.
        }
        // Setting done under the mutex tells joinFinished that joining this thread will no longer
        // block.
        std::lock_guard lock(run->mutex);
        run->done = true;
    });
}

void BrowserReader::stop() {
    // Jobs dropped by this stop never answer, so the count starts over at zero.
    m_pending = 0;
    if (!m_run)
        return;
    {
        std::lock_guard lock(m_run->mutex);
        m_run->stopped = true;
        m_run->jobs.clear();
    }
    // Cancelling interrupts the statement under way, and the notify wakes a worker that is waiting
    // for jobs so it sees stopped.
    m_run->database.cancel();
    m_run->wake.notify_all();
    m_run.reset();
}

void BrowserReader::post(Work work, Done done) {
    if (!m_run)
        return;
    ++m_pending;
    {
        std::lock_guard lock(m_run->mutex);
        m_run->jobs.push_back({std::move(work), std::move(done)});
    }
    m_run->wake.notify_all();
}

void BrowserReader::cancelRunning() {
    if (m_run)
        m_run->database.cancel();
}

void BrowserReader::joinFinished() {
    for (auto t = m_threads.begin(); t != m_threads.end();) {
        bool done;
        {
            std::lock_guard lock(t->run->mutex);
            done = t->run->done;
        }
        if (!done) {
            ++t;
            continue;
        }
        t->thread.join();
        t = m_threads.erase(t);
    }
}
