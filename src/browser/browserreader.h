#pragma once

#include "engine/loginparams.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

class Database;
class Session;

// Runs catalogue work on a connection of its own and a thread of its own,
// one job after another, so it never runs inside the user's transaction and
// never holds up a key. Each job's answer comes back on the main thread.
// Logging out (or a new login) cancels the job under way and drops the rest.
class BrowserReader : public QObject {
    Q_OBJECT
public:
    // Runs on the reader's thread, on its connection (opened on first use).
    using Work = std::function<QVariant(Database&)>;
    // Runs on the main thread; error is empty when the work succeeded.
    using Done = std::function<void(const QVariant& value, const QString& error)>;

    explicit BrowserReader(QObject* parent = nullptr);
    ~BrowserReader() override;

    // Runs on the reader's thread each time its connection opens.
    using Prepare = std::function<void(Database&)>;

    // Starts a reader for the connection's login (the connection opens on
    // the first job).
    void start(const LoginParams& login, Session* session, Prepare prepare = {});
    // Cancels the job under way and drops the others; no answer comes.
    void stop();
    bool started() const { return m_run != nullptr; }

    void post(Work work, Done done);
    // Asks the server to stop the job under way; its answer is the failure.
    void cancelRunning();
    // Jobs posted and not answered yet.
    int pending() const { return m_pending; }

signals:
    // A job was answered (after its Done ran).
    void answered();

private:
    struct Run;
    std::shared_ptr<Run> m_run;
    struct Thread {
        std::thread thread;
        std::shared_ptr<Run> run;
    };
    void joinFinished();
    std::vector<Thread> m_threads;
    int m_pending = 0;
};
