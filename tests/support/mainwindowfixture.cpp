/*
 * Builds the program's start-up windows for GUI tests and removes them between tests. SetUp points
 * the application's folders and alias file at a private temporary folder. startWith creates the
 * main window, the login dialog and the manager in that order, publishing each through the
 * program's global pointers. destroyWindows releases them and clears those pointers.
 */
#include "support/mainwindowfixture.h"

#include "app/windowplacement.h"
#include "app/windowrefs.h"
#include "connection/tfrmlogin.h"
#include "engine/session.h"
#include "platform/appinfo.h"
#include "support/statewait.h"
#include "widgets/statuspanelbar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolButton>

void MainWindowFixture::SetUp() {
    AppInfo::setExecutableFolder(m_exeDir.path());
    AppInfo::setUserConfigFolder(QDir(m_exeDir.path()).filePath(QStringLiteral("config")));
    // No alias file unless the test writes one: the built-in DEMO alias.
    qputenv("VANTELO_ALIASES",
            QDir(m_exeDir.path()).filePath(QStringLiteral("no-aliases.ini")).toLocal8Bit());
    Session::resetDefault();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void MainWindowFixture::startWith(const QStringList& arguments) {
    // ASSERT returns from this function on failure, so a second call leaves the running windows
    // and their globals untouched.
    ASSERT_FALSE(m_started) << "the window was already started";
    m_started = true;
    m_main = std::make_unique<TFMain>(arguments);
    FMain = m_main.get();
    m_login = std::make_unique<Tfrmlogin>();
    frmlogin = m_login.get();
    m_login->attach(&m_main->statusPanels(), m_main->button(ToolButton::btcatap));
    m_manager = std::make_unique<TDMGerenciador>();
    DMGerenciador = m_manager.get();
    WindowPlacement::show(*m_main);
    m_main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get(), kStateTimeoutMs));
    QApplication::setActiveWindow(m_main.get());
    // Keys and focus go to the active window only; on a loaded machine the
    // activation can arrive after the first events are pumped.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get(), kStateTimeoutMs));
    pump();
}

void MainWindowFixture::useAliases(const QString& iniText) {
    const QString path = QDir(m_exeDir.path()).filePath(QStringLiteral("aliases.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(iniText.toUtf8());
    file.close();
    qputenv("VANTELO_ALIASES", path.toLocal8Bit());
    Session::resetDefault();
}

void MainWindowFixture::restart(const QStringList& arguments) {
    if (m_main)
        m_main->close();
    destroyWindows();
    // m_started is cleared only after the old windows are gone, so the guard in startWith lets the
    // new start through.
    m_started = false;
    startWith(arguments);
}

void MainWindowFixture::TearDown() {
    destroyWindows();
    m_dialogs.reset();
    AppInfo::setExecutableFolder(QString());
    AppInfo::setUserConfigFolder(QString());
    qunsetenv("VANTELO_ALIASES");
    Session::resetDefault();
}

// Each global is cleared beside the object it named, so no global points at a deleted window once
// this returns.
void MainWindowFixture::destroyWindows() {
    if (m_main) {
        m_main->hide();
        m_main.reset();
    }
    frmlogin = nullptr;
    m_login.reset();
    // The manager's windows went with the main window that owns them.
    DMGerenciador = nullptr;
    m_manager.reset();
    FMain = nullptr;
}

// Events are processed both before and after the wait, so events posted by the first pass, or by
// timers that fired meanwhile, also run.
void MainWindowFixture::pump(int ms) {
    QApplication::processEvents();
    if (ms > 0)
        QTest::qWait(ms);
    QApplication::processEvents();
}
