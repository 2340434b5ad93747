/*
 * Holds off input by installing itself as an event filter on the whole application between hold()
 * and release(). verdict() classifies each event, and eventFilter swallows every event that
 * doesn't pass, running the Esc or close handler where the verdict asks for it. The progress label
 * is a child of the status bar. It is guarded by QPointer, as the window, the status bar and the
 * clickable control are, so any of them deleted elsewhere reads as null here.
 */
#include "platform/gui/busyinput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>
#include <QWindow>

BusyInput::BusyInput(QWidget& window, QWidget& statusBar, Scope scope, const QString& overlayName)
    : m_window(&window), m_statusBar(&statusBar), m_scope(scope), m_overlayName(overlayName) {}

// Releasing first removes the filter from qApp, so no event is filtered by an object being
// destroyed.
BusyInput::~BusyInput() {
    release();
    delete m_progress;
}

void BusyInput::setClickable(QWidget* control) { m_clickable = control; }

void BusyInput::hold() {
    // A second hold() does nothing, so the filter is installed once and one release() removes it.
    if (m_holding)
        return;
    m_holding = true;
    qApp->installEventFilter(this);
}

void BusyInput::release() {
    if (!m_holding)
        return;
    m_holding = false;
    qApp->removeEventFilter(this);
}

void BusyInput::showProgress(const QString& text) {
    // The label is made only once and only while the status bar still exists; later calls just
    // change its text. Its geometry is the bar's rect at this moment and is not updated if the bar
    // later resizes.
    if (!m_progress && m_statusBar) {
        m_progress = new QLabel(m_statusBar);
        m_progress->setObjectName(m_overlayName);
        m_progress->setAutoFillBackground(true);
        m_progress->setContentsMargins(4, 0, 4, 0);
        m_progress->setGeometry(m_statusBar->rect());
        m_progress->show();
        m_progress->raise();
    }
    if (m_progress)
        m_progress->setText(text);
}

// Deleting through the QPointer nulls it, so the next showProgress makes a fresh label; deleting a
// null pointer does nothing.
void BusyInput::clearProgress() { delete m_progress; }

QLabel* BusyInput::progress() const { return m_progress; }

bool BusyInput::inWindow(const QObject* object) const {
    if (!m_window)
        return false;
    // The guarded widget's QWindow receives events of its own, so it counts as inside, as does
    // every widget whose window() is the guarded one.
    if (object == static_cast<QObject*>(m_window->windowHandle()))
        return true;
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->window() == m_window;
}

BusyInput::Verdict BusyInput::verdict(QObject* watched, const QEvent* event) const {
    // A question the close handler asks takes its input as usual.
    if (m_inHandler)
        return Verdict::Pass;
    // The whole application's input is dropped where it reaches a widget;
    // one window's, at that window too.
    const bool widget = watched->isWidgetType();
    const bool held = m_scope == Scope::Application ? widget : inWindow(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (!held)
            return Verdict::Pass;
        if (event->type() == QEvent::KeyPress &&
            static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return Verdict::Escape;
        return Verdict::Drop;
    case QEvent::Shortcut:
        // Under the application scope shortcuts are dropped wherever they arrive, widget or not;
        // under the window scope only those held in the guarded window.
        return m_scope == Scope::Application || held ? Verdict::Drop : Verdict::Pass;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    // Only m_clickable itself takes pointer events; any other held receiver loses them.
    case QEvent::ContextMenu: return held && watched != m_clickable ? Verdict::Drop : Verdict::Pass;
    case QEvent::Close:
        // A close of the guarded window is refused and reported to the close handler, under either
        // scope.
        if (watched == m_window)
            return Verdict::Close;
        // Under the application scope, closing any other top-level window is refused too, without
        // calling the handler.
        if (m_scope == Scope::Application && widget && static_cast<QWidget*>(watched)->isWindow())
            return Verdict::Drop;
        return Verdict::Pass;
    default: return Verdict::Pass;
    }
}

bool BusyInput::eventFilter(QObject* watched, QEvent* event) {
    const Verdict v = verdict(watched, event);
    if (v == Verdict::Pass)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: event->accept(); break; // no shortcut fires either
    // Ignoring the Close event is what keeps Qt from closing the window.
    case QEvent::Close: event->ignore(); break;
    default: break;
    }
    const auto run = [this](const std::function<void()>& handler) {
        if (!handler)
            return;
        m_inHandler = true;
        // The guard resets m_inHandler even when the handler throws, so input doesn't stay passing
        // afterwards.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{m_inHandler};
        handler();
    };
    if (v == Verdict::Escape)
        run(m_escape);
    else if (v == Verdict::Close)
        run(m_close);
    // Every verdict other than Pass ends the event here, Escape and Close included, so none of
    // these events reaches its receiver.
    return true;
}
