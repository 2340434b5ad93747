#pragma once

#include "engine/serverwait.h"
#include "platform/gui/busyinput.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

// How the application waits on the server: the window keeps repainting, the
// timer label counts the time, the busy cursor shows and a "Cancelar" button
// appears in the status bar. Input made meanwhile is dropped, not kept for
// later, except Esc and that button, which cancel the running statement;
// closing the window asks to cancel it first.
class WindowWait : public QObject, public ServerWait {
    Q_OBJECT
public:
    WindowWait(QWidget& window, QLabel& timerLabel, QWidget& statusBar);
    ~WindowWait() override;

    void wait(PendingCall& call) override;
    void rowsFetched(int rows) override;

    QToolButton* cancelButton() const;
    // Whether the window is inside a wait now (tests).
    bool waiting() const { return m_call != nullptr; }

private:
    void runLoop(PendingCall& call);
    void idle();
    void showTime();
    void cancelNow();
    void askToCancel();
    [[noreturn]] static void abandon();

    QPointer<QLabel> m_timerLabel;
    QPointer<QWidget> m_statusBar;
    QPointer<QToolButton> m_cancel;
    BusyInput m_input;
    PendingCall* m_call = nullptr;
    QElapsedTimer m_since;       // since the command began
    QElapsedTimer m_sinceEvents; // since the window last took its events
    bool m_idle = true;
    bool m_busyCursor = false;
    bool m_escaped = false; // cancelled during the last wait
};
