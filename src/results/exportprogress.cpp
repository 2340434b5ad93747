#include "results/exportprogress.h"

#include "platform/errors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QWidget>
#include <QWindow>

namespace {
int g_sliceMs = 50;
} // namespace

void ExportProgress::setSliceMs(int ms) { g_sliceMs = std::max(ms, 0); }
int ExportProgress::sliceMs() { return g_sliceMs; }

ExportProgress::ExportProgress(QWidget& window, QWidget& statusBar)
    : m_window(&window), m_statusBar(&statusBar) {
    qApp->installEventFilter(this);
    m_slice.start();
}

ExportProgress::~ExportProgress() {
    qApp->removeEventFilter(this);
    delete m_label;
}

bool ExportProgress::isOurs(QObject* object) const {
    if (!m_window)
        return false;
    if (object == static_cast<QObject*>(m_window->windowHandle()))
        return true;
    const auto* widget = qobject_cast<QWidget*>(object);
    return widget && widget->window() == m_window;
}

bool ExportProgress::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (!isOurs(watched))
            break;
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            m_cancelled = true;
        event->accept(); // no shortcut fires either
        return true;
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        if (isOurs(watched))
            return true;
        break;
    case QEvent::Close:
        if (watched == m_window) {
            event->ignore();
            return true;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void ExportProgress::tick(int rows) {
    if (m_slice.elapsed() < g_sliceMs)
        return;
    if (!m_label && m_statusBar) {
        m_label = new QLabel(m_statusBar);
        m_label->setObjectName(QStringLiteral("exportProgress"));
        m_label->setAutoFillBackground(true);
        m_label->setContentsMargins(4, 0, 4, 0);
        m_label->setGeometry(m_statusBar->rect());
        m_label->show();
        m_label->raise();
    }
    if (m_label)
        m_label->setText(QStringLiteral("Exportando: %1 registros gravados. Esc cancela.")
                             .arg(QLocale().toString(rows)));
    QApplication::processEvents();
    m_slice.restart();
    if (m_cancelled)
        throw Abort();
}
