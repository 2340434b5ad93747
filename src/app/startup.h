#pragma once

class QApplication;

// The process start-up: splash, main window, login dialog and the session
// manager's data module, in that order; then the event loop.
int runVantelo(QApplication& app);
