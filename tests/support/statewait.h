#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// Tests wait for the state they check, never for a time: a busy machine only
// makes them slower. The bound only ends a wait whose state never comes.
constexpr int kStateTimeoutMs = 60000;

// Acts once, from whatever event loop runs meanwhile (a modal dialog's, a
// long command's), as soon as ready() holds: a user who acts on what the
// window shows, not after a guessed delay. The check runs on every pass of
// the loop (pollMs 0) or every pollMs.
class ActWhen : public QObject {
public:
    ActWhen(std::function<bool()> ready, std::function<void()> act, int pollMs = 10)
        : m_ready(std::move(ready)), m_act(std::move(act)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_done || !m_ready())
                return;
            m_done = true;
            m_timer.stop();
            m_act();
        });
        m_timer.start(pollMs);
    }
    bool done() const { return m_done; }

private:
    std::function<bool()> m_ready;
    std::function<void()> m_act;
    QTimer m_timer;
    bool m_done = false;
};
