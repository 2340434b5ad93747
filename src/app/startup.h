#pragma once

class QApplication;
class QCoreApplication;
class QTranslator;

// Qt's own texts (standard buttons, the file dialogs) in Portuguese (Brazil),
// as the program's are, whatever the system's language. The translator is the
// application's; null when Qt's translations are not installed.
QTranslator* installQtTranslations(QCoreApplication& app);

// The process start-up: splash, main window, login dialog and the session
// manager's data module, in that order; then the event loop.
int runVantelo(QApplication& app);
