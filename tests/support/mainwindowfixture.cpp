#include "support/mainwindowfixture.h"

#include "app/windowrefs.h"
#include "connection/tfrmlogin.h"
#include "platform/appinfo.h"
#include "widgets/statuspanelbar.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

void MainWindowFixture::SetUp() {
    AppInfo::setExecutableFolder(m_exeDir.path());
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void MainWindowFixture::startWith(const QStringList& arguments) {
    ASSERT_FALSE(m_started) << "the window was already started";
    m_started = true;
    m_main = std::make_unique<TFMain>(arguments);
    FMain = m_main.get();
    m_login = std::make_unique<Tfrmlogin>();
    frmlogin = m_login.get();
    m_login->attach(m_main->StatusBar1, m_main->button(QStringLiteral("btcatap")));
    m_main->show();
    m_main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
    QApplication::setActiveWindow(m_main.get());
    pump();
}

void MainWindowFixture::TearDown() {
    if (m_main) {
        m_main->hide();
        m_main.reset();
    }
    frmlogin = nullptr;
    m_login.reset();
    FMain = nullptr;
    m_dialogs.reset();
    AppInfo::setExecutableFolder(QString());
}

void MainWindowFixture::pump(int ms) {
    QApplication::processEvents();
    if (ms > 0)
        QTest::qWait(ms);
    QApplication::processEvents();
}
