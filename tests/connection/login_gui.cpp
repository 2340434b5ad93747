// The login dialog driven through the connect command, its settings file and
// the status bar, on the built-in DEMO alias and on aliases that reach nothing.
#include "connection/aliascombo.h"
#include "connection/radiogroup.h"
#include "connection/tfrmlogin.h"
#include "engine/database.h"
#include "platform/gui/commandrunner.h"
#include "platform/gui/typedtext.h"
#include "support/mainwindowfixture.h"
#include "support/qtprinters.h"
#include "widgets/statuspanelbar.h"
#include "widgets/upperlineedit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <functional>

namespace {

// Holds two Oracle aliases, one upper-case and one lower-case, a PostgreSQL alias on port 1 where
// nothing answers, and DEMO. DEMO's path is filled in with %1.
const char* kAliases = "[ORA_ANTIGO]\nDRIVER=ORACLE\nODBC DRIVER=Sem Driver Oracle\n"
                       "[LOJA]\nDRIVER=PostgreSQL\nHOST=127.0.0.1\nPORT=1\nDATABASE=x\n"
                       "[ora_novo]\nDRIVER=ORACLE\nODBC DRIVER=Sem Driver Oracle\n"
                       "[DEMO]\nDRIVER=SQLITE\nPATH=%1\n";

// Drives the login dialog through the connect command and checks the settings file, the status bar
// and the connection afterwards.
class Login : public MainWindowFixture {
protected:
    // Without aliases only the alias file is skipped. An alias file written by the test beforehand
    // with useAliases still applies.
    void start(bool withAliases = true) {
        if (withAliases) {
            useAliases(QString::fromLatin1(kAliases).arg(
                QDir(exeDir()).filePath(QStringLiteral("demo.db"))));
            makeDemoFile();
        }
        startWith({});
    }
    void makeDemoFile() {
        // An SQLite alias needs its file; any SQLite database will do here.
        QFile f(QDir(exeDir()).filePath(QStringLiteral("demo.db")));
        // Opening for writing creates an empty file, and SQLite opens a zero-length file as an
        // empty database.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Tfrmlogin& login() { return *frmloginRef(); }
    static Tfrmlogin* frmloginRef();
    QString iniPath() { return QDir(exeDir()).filePath(QStringLiteral("Qelvo.ini")); }
    // A missing or unreadable settings file reads as empty, so comparisons fail rather than crash.
    QByteArray ini() {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeIni(const QByteArray& bytes) {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Runs the connect command with the user's part scripted.
    bool connect(std::function<void(Tfrmlogin&)> user) {
        // The script runs when the dialog is executed. The first pump lets showing and initial
        // focus settle, and the second lets the effects of the user's clicks finish. The dialog's
        // result is what its exec returns. The returned bool is the connect command's result: a
        // dialog accepted with OK can still give false.
        dlg().run([user](QDialog& d) {
            auto& l = static_cast<Tfrmlogin&>(d);
            l.show();
            pump();
            user(l);
            pump();
            return d.result();
        });
        return runCommand([this] { main().btConnectionClick(); });
    }
    static void type(QWidget* w, const QString& text) {
        // Focus is set first so that the key clicks go through the same focus handling a user's
        // keys would.
        w->setFocus();
        QTest::keyClicks(w, text);
    }
    static void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    // The tests read panel 3 for the database kind, panel 5 for the server and panel 7 for the
    // user.
    QString panel(int i) { return ui().StatusBar1->panelText(i); }
};

} // namespace

#include "app/windowrefs.h"
Tfrmlogin* Login::frmloginRef() { return frmlogin; }

TEST_F(Login, FirstRunOpensOnOracleAndCancelWritesTheFourKeysInOrder) {
    start();
    // With no settings file, the dialog opens on kind 0 (Oracle), with only the Oracle server box
    // shown and focused.
    connect([](Tfrmlogin& l) {
        EXPECT_EQ(l.windowTitle(), QStringLiteral("Inicialização"));
        EXPECT_EQ(l.databaseKind(), 0);
        EXPECT_FALSE(l.DBServidorOracle->isHidden());
        EXPECT_TRUE(l.DBServidorPostgreSQL->isHidden());
        EXPECT_TRUE(l.DBServidorOutros->isHidden());
        EXPECT_EQ(l.focusWidget(), l.DBServidorOracle);
        l.btnCancel->click();
    });
    // Cancel still writes all four keys in this order, with CRLF line ends. ALIAS holds the later
    // Oracle alias, upper-cased.
    EXPECT_EQ(ini(),
              QByteArray("[Qelvo]\r\nSERVER=\r\nALIAS=ORA_NOVO\r\nTIPOBANCO=ORACLE\r\nUSER=\r\n"));
    EXPECT_FALSE(ui().DBGeral->Connected());
    EXPECT_EQ(ui().DBGeral->AliasName(), QStringLiteral("ZELMAR")); // untouched by a cancel
    EXPECT_TRUE(dlg().messages().isEmpty());
}

TEST_F(Login, DiscoveryFillsTheListsInEngineOrderAndTheLastOracleAliasWins) {
    start();
    Tfrmlogin& l = login();
    EXPECT_EQ(l.AliasOracle, QStringLiteral("ORA_NOVO"));
    EXPECT_EQ(l.AliasPostgreSQL, QStringLiteral("LOJA"));
    // The other-kind list holds every alias in file order, with names as written, so its third
    // entry is "ora_novo" in lower case.
    ASSERT_EQ(l.DBServidorOutros->count(), 4);
    EXPECT_EQ(l.DBServidorOutros->itemText(2), QStringLiteral("ora_novo"));
    ASSERT_EQ(l.DBServidorPostgreSQL->count(), 1);

    // An Oracle connect uses the later alias with the typed server, and fails.
    const bool ok = connect([](Tfrmlogin& l) {
        type(l.DBServidorOracle, QStringLiteral("tns01"));
        type(l.edtusuario, QStringLiteral("ana"));
        type(l.edtsenha, QStringLiteral("segredo"));
        l.btnOK->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(ui().DBGeral->AliasName(), QStringLiteral("ORA_NOVO"));
    // Server and user are upper-cased into the parameters, while the password stays as typed. The
    // failure message and the settings file must not contain the password.
    EXPECT_EQ(ui().DBGeral->Params(),
              (QStringList{"SERVER NAME=TNS01", "USER NAME=ANA", "PASSWORD=segredo"}));
    ASSERT_EQ(dlg().messages().size(), 1);
    EXPECT_TRUE(
        dlg().messages()[0].startsWith(QStringLiteral("Não foi possível Fazer a Conexão. Erro: ")));
    EXPECT_FALSE(dlg().messages()[0].contains(QStringLiteral("segredo")));
    EXPECT_EQ(panel(3), QStringLiteral("ORACLE"));
    EXPECT_EQ(panel(5), QStringLiteral("TNS01"));
    EXPECT_EQ(panel(7), QStringLiteral("ANA"));
    EXPECT_FALSE(ini().contains("segredo"));
}

TEST_F(Login, SavedPostgreSQLKindIsRestoredAndHidesTheManagerButton) {
    start();
    writeIni("[Qelvo]\r\nSERVER=LOJA\r\nALIAS=LOJA\r\nTIPOBANCO=POSTGRESQL\r\nUSER=ANA\r\n");
    connect([this](Tfrmlogin& l) {
        EXPECT_EQ(l.databaseKind(), 1);
        EXPECT_FALSE(l.DBServidorPostgreSQL->isHidden());
        EXPECT_TRUE(l.DBServidorOracle->isHidden());
        EXPECT_EQ(l.DBServidorPostgreSQL->text(), QStringLiteral("LOJA"));
        EXPECT_EQ(l.edtusuario->text(), QStringLiteral("ANA"));
        // Because the saved settings fill both the server and the user, focus goes to the
        // password.
        EXPECT_EQ(l.focusWidget(), l.edtsenha); // server and user are filled
        EXPECT_TRUE(main().button(ToolButton::btcatap)->isHidden());
        EXPECT_FALSE(main().button(ToolButton::btcatap)->isEnabled());
        l.btnCancel->click();
    });
}

TEST_F(Login, AKindWrittenInAnotherLetterCaseIsIgnored) {
    start();
    login().setDatabaseKind(2);
    // The kind is matched by exact case, so "oracle" restores nothing. The kind of 2 set before
    // stays, and SERVER=XYZ is not put in the Oracle box.
    writeIni("[Qelvo]\r\nSERVER=XYZ\r\nTIPOBANCO=oracle\r\nUSER=\r\n");
    connect([](Tfrmlogin& l) {
        EXPECT_EQ(l.databaseKind(), 2);
        EXPECT_TRUE(l.DBServidorOracle->text().isEmpty());
        EXPECT_EQ(l.focusWidget(), l.DBServidorOutros);
        l.btnCancel->click();
    });
    // Cancel writes the kind that was kept, as "Outros".
    EXPECT_TRUE(ini().contains("TIPOBANCO=Outros\r\n"));
}

TEST_F(Login, OutrosConnectsToDemoAndStoresTheDriverNameAsAlias) {
    start(false); // the built-in DEMO alias only
    connect([](Tfrmlogin& l) {
        l.rgTipoBanco->item(2)->click();
        EXPECT_FALSE(l.DBServidorOutros->isHidden());
        EXPECT_EQ(l.focusWidget(), l.DBServidorOutros);
        // With only the built-in alias, DEMO is entry 0 of the list.
        l.DBServidorOutros->setCurrentIndex(0); // chosen from the list
        type(l.edtusuario, QStringLiteral("suporte"));
        l.btnOK->click();
    });
    EXPECT_TRUE(ui().DBGeral->Connected());
    EXPECT_EQ(ui().DBGeral->AliasName(), QStringLiteral("DEMO"));
    EXPECT_EQ(ui().DBGeral->Params(), (QStringList{"USER NAME=SUPORTE", "PASSWORD="}));
    // The "Outros" alias setting stores the driver name SQLITE, not the chosen alias. The settings
    // file's ALIAS gets the driver name, while SERVER gets DEMO.
    EXPECT_EQ(login().AliasOutros, QStringLiteral("SQLITE"));
    EXPECT_EQ(
        ini(),
        QByteArray(
            "[Qelvo]\r\nSERVER=DEMO\r\nALIAS=SQLITE\r\nTIPOBANCO=Outros\r\nUSER=SUPORTE\r\n"));
    EXPECT_EQ(panel(3), QStringLiteral("OUTROS"));
    EXPECT_EQ(panel(5), QStringLiteral("DEMO"));
    EXPECT_EQ(panel(7), QStringLiteral("SUPORTE"));
    EXPECT_TRUE(main().button(ToolButton::btcatap)->isHidden());

    // Cancel on a connected program closes the connection.
    connect([](Tfrmlogin& l) { l.btnCancel->click(); });
    EXPECT_FALSE(ui().DBGeral->Connected());
    EXPECT_EQ(ui().DBGeral->AliasName(), QStringLiteral("DEMO"));
}

TEST_F(Login, OutrosWithANameThatIsNoAlias) {
    start();
    login().setDatabaseKind(2);
    // Stands in for a value from an earlier login, so the test can check that a failed lookup
    // leaves it alone.
    login().AliasOutros = QStringLiteral("SQLITE"); // from an earlier login
    ui().StatusBar1->setPanelText(3, QStringLiteral("ANTES"));
    ui().StatusBar1->setPanelText(5, QStringLiteral("DEMO"));
    const bool ok = connect([](Tfrmlogin& l) {
        l.DBServidorOutros->setText(QStringLiteral("NADA"));
        l.btnOK->click();
        EXPECT_EQ(l.result(), QDialog::Accepted); // closed with OK all the same
    });
    EXPECT_FALSE(ok);
    // One message, the connection's, naming the alias that is missing.
    EXPECT_EQ(dlg().messages(), QStringList{QStringLiteral("Não foi possível Fazer a Conexão. "
                                                           "Erro: O alias NADA não está "
                                                           "configurado.")});
    // The driver's name, its setting and the status bar keep what they had.
    EXPECT_EQ(panel(3), QStringLiteral("ANTES"));
    EXPECT_EQ(panel(5), QStringLiteral("DEMO"));
    EXPECT_EQ(login().AliasOutros, QStringLiteral("SQLITE"));
    EXPECT_TRUE(ini().contains("\r\nALIAS=SQLITE\r\n")) << ini().toStdString();
    EXPECT_EQ(ui().DBGeral->AliasName(), QStringLiteral("NADA"));
    EXPECT_FALSE(ui().DBGeral->Connected());
}

TEST_F(Login, EnterWalksTheFieldsThenConfirmsFromAnyFieldOnTheSecondConnect) {
    start(false);
    login().setDatabaseKind(2);
    connect([](Tfrmlogin& l) {
        // OK starts out as not the default button, so Enter in the first fields moves focus
        // instead of confirming.
        EXPECT_FALSE(l.btnOK->isDefault());
        type(l.DBServidorOutros, QStringLiteral("demo"));
        EXPECT_EQ(l.DBServidorOutros->text(),
                  QStringLiteral("DEM")); // three typed characters, upper case
        l.DBServidorOutros->setCurrentIndex(0);
        enter(l.DBServidorOutros->lineEdit());
        EXPECT_EQ(l.focusWidget(), l.edtusuario);
        QTest::keyClicks(l.edtusuario, QStringLiteral("jo"));
        // The accented letter is sent as a key event that carries only text, because QTest's key
        // clicks know only ASCII. It is upper-cased like the rest, giving JOÃO.
        QKeyEvent accented(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ã"));
        QApplication::sendEvent(l.edtusuario, &accented);
        QTest::keyClicks(l.edtusuario, QStringLiteral("o"));
        EXPECT_EQ(l.edtusuario->text(), QStringLiteral("JOÃO"));
        enter(l.edtusuario);
        EXPECT_EQ(l.focusWidget(), l.edtsenha);
        // Reaching the password field makes OK the default button, so Enter there confirms and
        // hides the dialog.
        EXPECT_TRUE(l.btnOK->isDefault());
        QTest::keyClicks(l.edtsenha, QStringLiteral("x"));
        enter(l.edtsenha);
        EXPECT_TRUE(l.isHidden());
    });
    EXPECT_TRUE(ui().DBGeral->Connected());

    connect([](Tfrmlogin& l) {
        // The password is kept in memory between dialogs but not selected. OK is already the
        // default, so Enter from the user field confirms. The settings file never holds the
        // password.
        EXPECT_EQ(l.edtsenha->text(), QStringLiteral("x")); // kept in memory
        EXPECT_TRUE(l.edtsenha->selectedText().isEmpty());
        l.edtusuario->setFocus();
        enter(l.edtusuario);
        EXPECT_TRUE(l.isHidden());
        EXPECT_EQ(l.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(ui().DBGeral->Connected());
    EXPECT_FALSE(ini().contains("PASSWORD"));
    EXPECT_FALSE(ini().contains("\r\nx"));
}

// The README's steps for a newcomer, key by key as the keyboard delivers them
// (to the alias list while it is down): the first Enter takes the list's
// choice and moves on.
TEST_F(Login, TheReadmeStepsConnectToDemoWithOneEnterPerField) {
    start(false);
    connect([](Tfrmlogin& l) {
        // The keys go to the window handle rather than a widget, so they reach whatever has the
        // keyboard, including the alias popup while it is down.
        QTest::mouseClick(l.rgTipoBanco->item(2), Qt::LeftButton);
        QWindow* window = l.windowHandle();
        const auto keys = [&](const char* text) {
            for (const char* c = text; *c; ++c) {
                QTest::keyClick(window, *c);
                pump();
            }
        };
        keys("dem");
        EXPECT_EQ(l.DBServidorOutros->text(), QStringLiteral("DEM"));
        ASSERT_TRUE(l.DBServidorOutros->completer()->popup()->isVisible());
        // The first Enter takes the popup's choice, completing "DEM" to DEMO, closes the list and
        // moves focus to the user field.
        QTest::keyClick(window, Qt::Key_Return);
        pump();
        EXPECT_FALSE(l.DBServidorOutros->completer()->popup()->isVisible());
        EXPECT_EQ(l.DBServidorOutros->text(), QStringLiteral("DEMO"));
        EXPECT_EQ(l.focusWidget(), l.edtusuario);
        keys("suporte");
        QTest::keyClick(window, Qt::Key_Return);
        pump();
        EXPECT_EQ(l.focusWidget(), l.edtsenha);
        // An empty password is accepted, and Enter confirms.
        QTest::keyClick(window, Qt::Key_Return); // the empty password
        pump();
        EXPECT_TRUE(l.isHidden());
        EXPECT_EQ(l.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(ui().DBGeral->Connected());
    EXPECT_EQ(ui().DBGeral->AliasName(), QStringLiteral("DEMO"));
    EXPECT_EQ(ui().DBGeral->Params(), (QStringList{"USER NAME=SUPORTE", "PASSWORD="}));

    // Typed text that the list does not hold stays as typed; with OK the
    // default button by now, that first Enter confirms.
    connect([](Tfrmlogin& l) {
        QWindow* window = l.windowHandle();
        l.DBServidorOutros->setFocus();
        l.DBServidorOutros->lineEdit()->selectAll();
        // "xyz" replaces the selected DEMO. No alias matches it, so no popup choice steals the
        // Enter. Since OK is the default, the Enter confirms.
        for (const char c : {'x', 'y', 'z'}) {
            QTest::keyClick(window, c);
            pump();
        }
        QTest::keyClick(window, Qt::Key_Return);
        pump();
        EXPECT_EQ(l.DBServidorOutros->text(), QStringLiteral("XYZ"));
        EXPECT_TRUE(l.isHidden());
    });
    EXPECT_FALSE(ui().DBGeral->Connected()); // no alias XYZ
    // Said once, naming the alias.
    EXPECT_EQ(dlg().messages(),
              QStringList{QStringLiteral("Não foi possível Fazer a Conexão. Erro: "
                                         "O alias XYZ não está configurado.")});
}

// An alias file of one's own keeps the README's steps working: DEMO is
// offered after the file's aliases.
TEST_F(Login, TheDemoAliasStaysBesideAnAliasFile) {
    useAliases(QStringLiteral("[LOJA]\nDRIVER=PostgreSQL\nHOST=127.0.0.1\nPORT=1\nDATABASE=x\n"));
    start(false);
    connect([](Tfrmlogin& l) {
        // DEMO is appended after the file's own aliases, so the list holds LOJA then DEMO.
        EXPECT_EQ(l.DBServidorOutros->count(), 2);
        EXPECT_EQ(l.DBServidorOutros->itemText(0), QStringLiteral("LOJA"));
        EXPECT_EQ(l.DBServidorOutros->itemText(1), QStringLiteral("DEMO"));
        QTest::mouseClick(l.rgTipoBanco->item(2), Qt::LeftButton);
        l.DBServidorOutros->setText(QStringLiteral("DEMO"));
        l.edtusuario->setText(QStringLiteral("SUPORTE"));
        l.btnOK->click();
    });
    EXPECT_TRUE(dlg().messages().isEmpty()) << dlg().messages().join('\n').toStdString();
    EXPECT_TRUE(ui().DBGeral->Connected());
    EXPECT_EQ(ui().DBGeral->AliasName(), QStringLiteral("DEMO"));
}

TEST_F(Login, ThePostgreSQLAliasIsUpperCasedWithItsAccentedLetters) {
    // The alias name is lower-case with an accented letter.
    useAliases(QStringLiteral("[loj\u00e3o]\nDRIVER=PostgreSQL\nHOST=127.0.0.1\nPORT=1\n"
                              "DATABASE=x\n"));
    start(false);
    login().setDatabaseKind(1);
    const bool ok = connect([](Tfrmlogin& l) {
        l.DBServidorPostgreSQL->setCurrentIndex(0); // chosen from the list, as written
        EXPECT_EQ(l.DBServidorPostgreSQL->text(), QStringLiteral("loj\u00e3o"));
        l.btnOK->click();
    });
    EXPECT_FALSE(ok); // nothing listens on port 1
    // Upper-casing covers the accented letter (ã to Ã). The failure message not saying "not
    // configured" shows that the upper-cased name still found the alias.
    EXPECT_EQ(login().AliasPostgreSQL, QStringLiteral("LOJ\u00c3O"));
    EXPECT_EQ(ui().DBGeral->AliasName(), QStringLiteral("LOJ\u00c3O"));
    ASSERT_EQ(dlg().messages().size(), 1);
    // The alias was found: the failure is the server's, not an unknown name.
    EXPECT_FALSE(dlg().messages()[0].contains(QStringLiteral("não está configurado")))
        << dlg().messages()[0].toStdString();
}

TEST_F(Login, EscCancels) {
    start();
    connect([](Tfrmlogin& l) {
        // Esc in a field rejects the dialog, and the first-run settings are written all the same.
        QTest::keyClick(l.edtusuario, Qt::Key_Escape);
        EXPECT_TRUE(l.isHidden());
        EXPECT_EQ(l.result(), QDialog::Rejected);
    });
    EXPECT_TRUE(ini().contains("TIPOBANCO=ORACLE"));
}

TEST_F(Login, AnUnwritableSettingsFileIsReportedOnceAndTheDialogStillCloses) {
    start();
    // A directory with the settings file's name makes the file impossible to open for writing.
    ASSERT_TRUE(QDir(exeDir()).mkdir(QStringLiteral("Qelvo.ini")));
    connect([](Tfrmlogin& l) { l.btnCancel->click(); });
    const auto errors = dlg().askedOf(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1);
    // The error is asked once with this exact text, and the dialog closes regardless.
    EXPECT_EQ(errors[0].text, QStringLiteral("Unable to write to ") + iniPath() + QLatin1Char('.'));
    EXPECT_TRUE(login().isHidden());
}

TEST_F(Login, TypingInAnAliasBoxStopsAtThreeCharactersAndDropsTheListDown) {
    start();
    login().setDatabaseKind(2);
    connect([](Tfrmlogin& l) {
        // Only three characters are accepted, upper-cased, and the list drops down on its own.
        type(l.DBServidorOutros, QStringLiteral("lojas"));
        EXPECT_EQ(l.DBServidorOutros->text(), QStringLiteral("LOJ"));
        EXPECT_TRUE(l.DBServidorOutros->completer()->popup()->isVisible());
        // Entry 1 in file order is LOJA, which replaces the typed "LOJ".
        l.DBServidorOutros->setCurrentIndex(1);
        EXPECT_EQ(l.DBServidorOutros->text(), QStringLiteral("LOJA"));
        l.btnCancel->click();
    });
}

namespace {

// Key presses carrying each character, accented ones included (QTest's own
// key clicks know only ASCII).
void typeLetters(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        // Key code 0 with only text, sent as press then release, as a keyboard would.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

} // namespace

// The user field shows upper case and remembers the case the user typed.
TEST(TypedUserName, TheFieldRemembersTheCaseAsTyped) {
    UpperLineEdit field;
    // TypedText is attached to the field and keeps the text in the case it was typed, while the
    // field shows it upper-cased.
    auto* typed = new TypedText(field);
    field.show();
    field.setFocus();
    QTest::keyClicks(&field, QStringLiteral("Maria"));
    EXPECT_EQ(field.text(), QStringLiteral("MARIA"));
    EXPECT_EQ(typed->text(), QStringLiteral("Maria"));
    // An edit in the middle keeps the rest as typed.
    field.setCursorPosition(1);
    // Inserts ã after the M. End and Backspace then drop the final a, and o is appended: "Maria"
    // becomes "Mãaria", then "Mãari", then "Mãario".
    typeLetters(&field, QStringLiteral("\u00e3"));
    QTest::keyClick(&field, Qt::Key_End);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, QStringLiteral("o"));
    EXPECT_EQ(field.text(), QStringLiteral("M\u00c3ARIO"));
    EXPECT_EQ(typed->text(), QStringLiteral("M\u00e3ario"));
    // Text the program puts there (a setting) counts as the field shows it.
    field.setText(QStringLiteral("ana"));
    EXPECT_EQ(field.text(), QStringLiteral("ANA"));
    EXPECT_EQ(typed->text(), QStringLiteral("ANA"));
    field.clear();
    EXPECT_EQ(typed->text(), QString());
}
