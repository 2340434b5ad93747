#include "app/windowwait.h"

#include "platform/errors.h"
#include "platform/gui/dialogs.h"
#include "results/executecommand.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <cstdlib>

namespace {
// A call that ends this soon keeps the window as it is; after a slice
// without events the window takes them even between quick calls.
constexpr int graceMs = 20;
constexpr int sliceMs = 100;
} // namespace

WindowWait::WindowWait(QWidget& window, QLabel& timerLabel, QWidget& statusBar)
    : m_timerLabel(&timerLabel), m_statusBar(&statusBar),
      m_input(window, statusBar, BusyInput::Scope::Application, QStringLiteral("fetchProgress")) {
    m_cancel = new QToolButton(&statusBar);
    m_cancel->setObjectName(QStringLiteral("btCancelar"));
    m_cancel->setText(QStringLiteral("Cancelar"));
    m_cancel->setToolTip(QStringLiteral("Cancela o comando em execução (Esc)"));
    m_cancel->setFocusPolicy(Qt::NoFocus);
    m_cancel->hide();
    connect(m_cancel, &QToolButton::clicked, this, [this] { cancelNow(); });
    m_input.setClickable(m_cancel);
    m_input.setEscapeHandler([this] { cancelNow(); });
    m_input.setCloseHandler([this] { askToCancel(); });
    // The application's loop going idle ends a command: the next wait starts
    // the clock again.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] {
                if (!m_call)
                    idle();
            });
    m_sinceEvents.start();
    m_since.start();
}

QToolButton* WindowWait::cancelButton() const { return m_cancel; }

WindowWait::~WindowWait() {
    if (&ServerWait::current() == this)
        ServerWait::install(nullptr);
    if (m_busyCursor)
        QApplication::restoreOverrideCursor();
}

void WindowWait::idle() {
    if (m_idle)
        return;
    m_idle = true;
    if (m_busyCursor) {
        m_busyCursor = false;
        QApplication::restoreOverrideCursor();
    }
    m_input.clearProgress();
}

void WindowWait::wait(PendingCall& call) {
    m_escaped = false;
    if (m_call) { // a call made from within the loop itself: nothing to keep alive
        call.waitFor(-1);
        return;
    }
    if (m_idle) {
        m_idle = false;
        m_since.restart();
        m_sinceEvents.restart();
    }
    if (call.waitFor(graceMs) && m_sinceEvents.elapsed() < sliceMs)
        return;
    runLoop(call);
}

void WindowWait::runLoop(PendingCall& call) {
    m_call = &call;
    m_input.hold();
    if (!m_busyCursor) {
        m_busyCursor = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // The label and the button are the wait's; afterwards the command shows
    // what it always did.
    const bool labelShown = m_timerLabel && !m_timerLabel->isHidden();
    const QString labelText = m_timerLabel ? m_timerLabel->text() : QString();
    if (m_cancel && m_statusBar) {
        m_cancel->adjustSize();
        m_cancel->move(m_statusBar->width() - m_cancel->width() - 2,
                       (m_statusBar->height() - m_cancel->height()) / 2);
        m_cancel->show();
        m_cancel->raise();
    }
    showTime();
    QEventLoop loop;
    QTimer clock;
    connect(&clock, &QTimer::timeout, this, [this] { showTime(); });
    clock.start(100);
    call.setNotifier(
        [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    loop.exec();
    call.setNotifier({});
    clock.stop();
    if (m_cancel) {
        m_cancel->hide();
        m_cancel->setText(QStringLiteral("Cancelar"));
        m_cancel->setEnabled(true);
    }
    if (m_timerLabel) {
        m_timerLabel->setText(labelText);
        m_timerLabel->setVisible(labelShown);
    }
    m_input.release();
    m_call = nullptr;
    m_sinceEvents.restart();
}

void WindowWait::showTime() {
    if (!m_timerLabel)
        return;
    m_timerLabel->setText(elapsedTimeText(m_since.elapsed()));
    m_timerLabel->show();
}

void WindowWait::rowsFetched(int rows) {
    // Esc during a long read stops it between blocks, as the server may
    // have sent everything already; what was read stays.
    if (m_escaped) {
        m_escaped = false;
        throw Abort();
    }
    if (m_since.elapsed() < sliceMs || !m_statusBar)
        return;
    m_input.showProgress(
        QStringLiteral("Lendo registros: %1 lidos. Esc cancela.").arg(QLocale().toString(rows)));
    if (m_cancel)
        m_cancel->raise();
}

void WindowWait::cancelNow() {
    if (!m_call || m_call->cancelRequested())
        return; // a request under way is not sent again
    m_escaped = true;
    m_call->cancel();
    // The server takes its time, or never answers: the button says so until
    // the call ends.
    if (m_cancel && m_statusBar && !m_call->done()) {
        m_cancel->setText(QStringLiteral("Cancelando..."));
        m_cancel->setEnabled(false);
        m_cancel->adjustSize();
        m_cancel->move(m_statusBar->width() - m_cancel->width() - 2, m_cancel->y());
    }
}

// The worker stays inside the driver, so nothing can wind down in order: the
// process ends here. Texts not saved stay in the history, whose kept drafts
// the next start offers to reopen.
void WindowWait::abandon() { std::_Exit(EXIT_SUCCESS); }

// The guard lets the question take its input.
void WindowWait::askToCancel() {
    if (m_call && m_call->cancelRequested()) {
        if (dialogs().messageDlg(QStringLiteral("O servidor ainda não atendeu ao pedido de "
                                                "cancelamento.\nDeseja encerrar o programa e "
                                                "abandonar a conexão?"),
                                 MsgType::Confirmation, mbYes | mbNo) == mrYes)
            abandon();
        return;
    }
    if (dialogs().messageDlg(QStringLiteral("Há um comando em execução no servidor.\n"
                                            "Deseja cancelá-lo?"),
                             MsgType::Confirmation, mbYes | mbNo) == mrYes)
        cancelNow();
}
