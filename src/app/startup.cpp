/*
 * Qt's translations load from Qt's own folder first, then from a translations folder beside the
 * executable. runVantelo owns FMain and frmlogin, deleting them after the event loop returns.
 */
#include "app/startup.h"

#include "app/tfmain.h"
#include "app/tfrmespera.h"
#include "app/version.h"
#include "app/windowplacement.h"
#include "app/windowrefs.h"
#include "connection/tfrmlogin.h"
#include "export/designfonts.h"
#include "platform/appinfo.h"
#include "sessions/tdmgerenciador.h"
#include "widgets/statuspanelbar.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QScreen>
#include <QToolButton>
#include <QTranslator>

QTranslator* installQtTranslations(QCoreApplication& app) {
    const QString name = QStringLiteral("qt_pt_BR");
    auto* translator = new QTranslator(&app);
    // The first folder that holds qt_pt_BR wins. The translator is the app's child, and it is
    // deleted here when neither folder has it.
    for (const QString& folder :
         {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
          QCoreApplication::applicationDirPath() + QStringLiteral("/translations")})
        if (translator->load(name, folder)) {
            QCoreApplication::installTranslator(translator);
            return translator;
        }
    delete translator;
    return nullptr;
}

namespace {

// Example: a 400×300 widget on a screen whose available area is 1920×1040 at the origin goes to
// (959,519) minus (199,149), that is (760,370).
void centre(QWidget* w) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - w->rect().center());
}

} // namespace

int runVantelo(QApplication& app) {
    installQtTranslations(app);
    installFontTwins();

    initIdentity(); // also the application's title
    frmEspera = new TfrmEspera;
    centre(frmEspera);
    frmEspera->show();
    // The splash is painted at once, since building the main window below runs without the event
    // loop turning.
    frmEspera->repaint();
    QApplication::processEvents();

    QStringList arguments = app.arguments();
    arguments.removeFirst();
    FMain = new TFMain(arguments);
    frmlogin = new Tfrmlogin;
    frmlogin->attach(&FMain->statusPanels(), FMain->button(ToolButton::btcatap));
    DMGerenciador = new TDMGerenciador(&app);

    frmEspera->close();
    delete frmEspera;
    frmEspera = nullptr;

    // Closing the main window ends the program, whatever other windows are open.
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(FMain, &TFMain::closed, &app, &QApplication::quit);
    WindowPlacement::show(*FMain);
    const int code = app.exec();
    // frmlogin was given the main window's status panels and button, so it is deleted before
    // FMain.
    delete frmlogin;
    frmlogin = nullptr;
    delete FMain;
    return code;
}
