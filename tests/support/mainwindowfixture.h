#pragma once

#include "app/tfmain.h"
#include "connection/tfrmlogin.h"
#include "sessions/tdmgerenciador.h"
#include "support/scripteddialogs.h"
#include "support/tfmainprobe.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A shown main window as start-up makes it (with the login dialog, the
// session manager's data module and the window references set), the scripted Dialogs installed, and
// the executable's folder and the user's configuration folder pointed at a
// private temporary folder.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds and shows the window; SetUp calls it with no arguments unless a
    // test calls it first through startWith().
    void startWith(const QStringList& arguments);
    // Closes the window as the user does and starts the program's windows
    // again, as the next run of the program would.
    void restart(const QStringList& arguments = {});

    TFMain& main() { return *m_main; }
    // The window's components and subsystems, for checks and for driving them.
    TFMainProbe probe() { return TFMainProbe(*m_main); }
    TFMainComponents& ui() { return probe().ui(); }
    bool started() const { return m_main != nullptr; }
    ScriptedDialogs& dlg() { return *m_dialogs; }
    QString exeDir() const { return m_exeDir.path(); }

    // The engine's aliases for this test (an alias file in the private
    // folder); call before startWith. Without it the built-in DEMO alias.
    void useAliases(const QString& iniText);

    // Lets timers and posted events run for the given time.
    static void pump(int ms = 0);

private:
    void destroyWindows();

    QTemporaryDir m_exeDir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TFMain> m_main;
    std::unique_ptr<Tfrmlogin> m_login;
    std::unique_ptr<TDMGerenciador> m_manager;
    bool m_started = false;
};
