/*
 * Shows export progress at most once per time slice and lets the message loop run. While it is
 * alive the window takes only Esc, which sets a flag that the next shown tick turns into a silent
 * abort.
 */
#include "results/exportprogress.h"

#include "platform/errors.h"

#include <QApplication>
#include <QLocale>

namespace {
// One slice length for every instance; zero shows progress after each record.
int g_sliceMs = 50;
} // namespace

void ExportProgress::setSliceMs(int ms) { g_sliceMs = std::max(ms, 0); }
int ExportProgress::sliceMs() { return g_sliceMs; }

ExportProgress::ExportProgress(QWidget& window, QWidget& statusBar)
    : m_input(window, statusBar, BusyInput::Scope::Window, QStringLiteral("exportProgress")) {
    m_input.setEscapeHandler([this] { m_cancelled = true; });
    m_input.hold();
    m_slice.start();
}

void ExportProgress::tick(int rows) {
    if (m_slice.elapsed() < g_sliceMs)
        return;
    m_input.showProgress(QStringLiteral("Exportando: %1 registros gravados. Esc cancela.")
                             .arg(QLocale().toString(rows)));
    QApplication::processEvents();
    m_slice.restart();
    // Checked after the events run, so an Esc handled during processEvents stops the export at
    // this tick.
    if (m_cancelled)
        throw Abort();
}
