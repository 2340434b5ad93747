#pragma once

#include "platform/gui/busyinput.h"

#include <QElapsedTimer>

class QWidget;

// Keeps the main window alive during a long export: once per time slice it
// shows the rows written so far over the status bar and lets the message
// loop run. Meanwhile the window takes no input but Esc, which stops the
// export (tick then raises the silent abort).
class ExportProgress {
public:
    ExportProgress(QWidget& window, QWidget& statusBar);

    // After each record, with the number written so far.
    void tick(int rows);

    // The length of a time slice; tests set 0 to let the loop run after
    // every record.
    static void setSliceMs(int ms);
    static int sliceMs();

private:
    BusyInput m_input;
    QElapsedTimer m_slice;
    bool m_cancelled = false;
};
