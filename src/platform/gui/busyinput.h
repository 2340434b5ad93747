#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QEvent;
class QLabel;
class QWidget;

// Holds off the user's input while a command keeps the window alive (a wait
// on the server, an export), and shows the command's progress over the
// status bar. Keys, clicks, the wheel, shortcuts and menus made meanwhile are
// dropped, not kept for later; Esc asks the command to stop, a control of the
// command's own (a cancel button) still takes its clicks, and closing a
// guarded window is refused.
class BusyInput : public QObject {
    Q_OBJECT
public:
    // Whose input is held: every window's, or only the given window's (the
    // other windows go on as usual).
    enum class Scope { Application, Window };
    // What becomes of one event while input is held.
    enum class Verdict { Pass, Drop, Escape, Close };

    // overlayName: the object name of the progress shown over statusBar.
    BusyInput(QWidget& window, QWidget& statusBar, Scope scope, const QString& overlayName);
    ~BusyInput() override;

    // Esc pressed meanwhile.
    void setEscapeHandler(std::function<void()> handler) { m_escape = std::move(handler); }
    // Closing the window asked meanwhile; the close is refused all the same.
    // Input passes while the handler runs, so it may ask a question.
    void setCloseHandler(std::function<void()> handler) { m_close = std::move(handler); }
    // A control that takes its clicks meanwhile.
    void setClickable(QWidget* control);

    // Holds input from now on (an application-wide event filter) until release.
    void hold();
    void release();
    bool holding() const { return m_holding; }

    // Text over the whole status bar, made on first use, until clearProgress.
    void showProgress(const QString& text);
    void clearProgress();
    QLabel* progress() const;

    // The one place that decides which input passes while it is held.
    Verdict verdict(QObject* watched, const QEvent* event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inWindow(const QObject* object) const;

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_statusBar;
    QPointer<QWidget> m_clickable;
    QPointer<QLabel> m_progress;
    Scope m_scope;
    QString m_overlayName;
    std::function<void()> m_escape;
    std::function<void()> m_close;
    bool m_holding = false;
    bool m_inHandler = false;
};
