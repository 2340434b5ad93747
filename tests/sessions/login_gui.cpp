// The manager login dialog, its settings file and the entry command, on
// aliases that reach no server.
#include "managerfixture.h"
#include "widgets/upperlineedit.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The file holds two Oracle aliases in different cases plus a PostgreSQL alias that points at port
// 1.
const char* kAliases = "[ORA_ANTIGO]\nDRIVER=ORACLE\nODBC DRIVER=Sem Driver Oracle\n"
                       "[LOJA]\nDRIVER=PostgreSQL\nHOST=127.0.0.1\nPORT=1\nDATABASE=x\n"
                       "[ora_novo]\nDRIVER=ORACLE\nODBC DRIVER=Sem Driver Oracle\n";

class ManagerLogin : public ManagerFixture<MainWindowFixture> {
protected:
    // start loads the given alias definitions and then starts the main window with no arguments.
    void start(const char* aliases = kAliases) {
        useAliases(QString::fromLatin1(aliases));
        startWith({});
    }
};

} // namespace

TEST_F(ManagerLogin, FirstLoginAsksForTheServerAndCancelWritesTheThreeKeys) {
    // Clearing the alias makes the login choose one from the alias file.
    AliasGerenciador.clear();
    start();
    QPointer<TfrmlogGerenciador> shown;
    // ctrlT runs the callback against the login dialog while it is shown.
    ctrlT([&](TfrmlogGerenciador& l) {
        shown = &l;
        EXPECT_EQ(frmlogGerenciador, &l);
        EXPECT_EQ(l.parent(), &main());
        EXPECT_EQ(l.windowTitle(), QStringLiteral("Login Gerenciador de Conexões"));
        EXPECT_EQ(l.size(), QSize(260, 170));
        EXPECT_EQ(l.minimumSize(), QSize(231, 150));
        EXPECT_EQ(l.maximumSize(), QSize(260, 170));
        // Without the system menu and close button, only Cancel or Esc can close the dialog.
        EXPECT_FALSE(l.windowFlags() & Qt::WindowSystemMenuHint);
        EXPECT_FALSE(l.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(l.GroupBox1->title(), QStringLiteral("Banco de Dados"));
        EXPECT_EQ(l.EdServidor->toolTip(), QStringLiteral("Selecione aqui o local de trabalho"));
        EXPECT_EQ(l.edusuario->toolTip(),
                  QStringLiteral("Digite aqui o seu nome para identificação no banco de dados e "
                                 "no Zelmar"));
        EXPECT_EQ(l.edsenha->toolTip(),
                  QStringLiteral("Digite aqui a senha de acesso ao banco de dados"));
        EXPECT_EQ(l.edsenha->echoMode(), QLineEdit::Password);
        EXPECT_EQ(l.btnOK->text(), QStringLiteral("O&K"));
        EXPECT_EQ(l.btnOK->toolTip(), QStringLiteral("Efetuar Login"));
        EXPECT_EQ(l.btnCancel->text(), QStringLiteral("&Cancelar"));
        EXPECT_FALSE(l.btnOK->isDefault() || l.btnCancel->isDefault());
        EXPECT_TRUE(l.EdServidor->text().isEmpty());
        EXPECT_TRUE(l.edusuario->text().isEmpty());
        EXPECT_EQ(l.focusWidget(), l.EdServidor);
        // Tab order runs server, user, password, OK, Cancel, and each widget's next in the focus
        // chain is checked.
        QWidget* order[] = {l.EdServidor, l.edusuario, l.edsenha, l.btnOK, l.btnCancel};
        for (int i = 0; i + 1 < 5; ++i)
            EXPECT_EQ(order[i]->nextInFocusChain(), order[i + 1]) << i;
        l.btnCancel->click();
        EXPECT_TRUE(l.isHidden());
    });
    EXPECT_EQ(loginsShown(), 1);
    // Of the two Oracle aliases, the later one wins, upper-cased from "ora_novo".
    EXPECT_EQ(AliasGerenciador, QStringLiteral("ORA_NOVO")); // the last Oracle alias
    // Cancel still writes all three keys, with CRLF line ends and empty server and user.
    EXPECT_EQ(ini(), QByteArray("[Gerenciador]\r\nALIAS=ORA_NOVO\r\nSERVIDOR=\r\nUSUARIO=\r\n"));
    EXPECT_EQ(frmlogGerenciador, nullptr);
    EXPECT_EQ(frmGerenciador, nullptr);
    EXPECT_TRUE(shown.isNull()); // nothing to own: released
    EXPECT_TRUE(dlg().messages().isEmpty());
    EXPECT_FALSE(manager().Connected());
}

// A settings file written by hand in lower case shows and sends upper case,
// as typed text would.
TEST_F(ManagerLogin, LowerCaseSettingsAreUpperCasedLikeTypedText) {
    start();
    // Byte 0xE3 is "ã" in Windows-1252, and it must come out upper-cased as "Ã".
    writeIni("[Gerenciador]\r\nALIAS=\r\nSERVIDOR=zelmar\r\nUSUARIO=jo\xe3o\r\n"); // Windows-1252,
                                                                                   // as the file is
    ctrlT([](TfrmlogGerenciador& l) {
        EXPECT_EQ(l.EdServidor->text(), QStringLiteral("ZELMAR"));
        EXPECT_EQ(l.edusuario->text(), QStringLiteral("JO\u00c3O"));
        l.edsenha->setText(QStringLiteral("x"));
        l.btnOK->click();
    });
    // The parameters sent to the manager carry the upper-cased values plus the password as typed.
    EXPECT_EQ(
        manager().Params(),
        (QStringList{"SERVER NAME=ZELMAR", QStringLiteral("USER NAME=JO\u00c3O"), "PASSWORD=x"}));
}

TEST_F(ManagerLogin, EnterWalksTheFieldsAndAFailedLoginStartsAfreshWithTheSavedValues) {
    start();
    writeIni("[Gerenciador]\r\nALIAS=\r\nSERVIDOR=TNS01\r\nUSUARIO=ANA\r\n");
    ctrlT([](TfrmlogGerenciador& l) {
        EXPECT_EQ(l.EdServidor->text(), QStringLiteral("TNS01"));
        EXPECT_EQ(l.edusuario->text(), QStringLiteral("ANA"));
        // With a server and user already saved, focus starts on the password field.
        EXPECT_EQ(l.focusWidget(), l.edsenha);
        l.EdServidor->clear();
        // Lower-case typing is shown upper-cased in the server field.
        type(l.EdServidor, QStringLiteral("tns02"));
        EXPECT_EQ(l.EdServidor->text(), QStringLiteral("TNS02"));
        // Enter moves focus to the next field instead of accepting the dialog.
        enter(l.EdServidor);
        EXPECT_EQ(l.focusWidget(), l.edusuario);
        enter(l.edusuario);
        EXPECT_EQ(l.focusWidget(), l.edsenha);
        QTest::keyClicks(l.edsenha, QStringLiteral("Segredo1"));
        EXPECT_EQ(l.edsenha->text(), QStringLiteral("Segredo1")); // not upper-cased
        enter(l.edsenha);
        EXPECT_EQ(l.focusWidget(), l.btnOK);
        EXPECT_TRUE(l.isVisible()); // Enter only moved the focus
        enter(l.btnOK);
        EXPECT_TRUE(l.isHidden());
        EXPECT_EQ(l.result(), QDialog::Accepted); // closes with OK although it failed
    });
    ASSERT_EQ(dlg().messages().size(), 1);
    EXPECT_TRUE(
        dlg().messages()[0].startsWith(QStringLiteral("Não foi possível Efetuar Login. Erro: ")));
    EXPECT_GT(dlg().messages()[0].size(), 40); // with the engine's text
    // The error message must not reveal the password.
    EXPECT_FALSE(dlg().messages()[0].contains(QStringLiteral("Segredo1")));
    EXPECT_EQ(manager().AliasName(), QStringLiteral("ORA_NOVO"));
    EXPECT_EQ(manager().Params(),
              (QStringList{"SERVER NAME=TNS02", "USER NAME=ANA", "PASSWORD=Segredo1"}));
    EXPECT_EQ(frmlogGerenciador, nullptr);
    EXPECT_EQ(frmGerenciador, nullptr);
    // The values are saved even though the login failed.
    EXPECT_EQ(ini(),
              QByteArray("[Gerenciador]\r\nALIAS=ORA_NOVO\r\nSERVIDOR=TNS02\r\nUSUARIO=ANA\r\n"));

    // Ctrl+T asks again, in a new dialog with the saved server and user.
    ctrlT([](TfrmlogGerenciador& l) {
        EXPECT_EQ(frmlogGerenciador, &l);
        EXPECT_EQ(l.EdServidor->text(), QStringLiteral("TNS02"));
        EXPECT_EQ(l.edusuario->text(), QStringLiteral("ANA"));
        EXPECT_TRUE(l.edsenha->text().isEmpty());
        EXPECT_EQ(l.focusWidget(), l.edsenha);
        QTest::keyClick(l.edsenha, Qt::Key_Escape);
        EXPECT_TRUE(l.isHidden());
        EXPECT_EQ(l.result(), QDialog::Rejected);
    });
    EXPECT_EQ(loginsShown(), 2);
    EXPECT_EQ(frmlogGerenciador, nullptr);
    EXPECT_EQ(dlg().messages().size(), 1);
}

TEST_F(ManagerLogin, WithoutAnOracleAliasTheAliasStaysAsItWasAndTheLoginFails) {
    // With no Oracle alias in the file, a preset alias name is kept and used as it is.
    AliasGerenciador = QStringLiteral("ORA_DE_ANTES");
    start("[LOJA]\nDRIVER=PostgreSQL\nHOST=127.0.0.1\nPORT=1\nDATABASE=x\n");
    ctrlT([](TfrmlogGerenciador& l) {
        type(l.EdServidor, QStringLiteral("tns01"));
        l.btnOK->click();
    });
    EXPECT_EQ(AliasGerenciador, QStringLiteral("ORA_DE_ANTES"));
    EXPECT_EQ(dlg().messages(), QStringList{QStringLiteral("Não foi possível Efetuar Login. Erro: "
                                                           "O alias ORA_DE_ANTES não está "
                                                           "configurado.")});
    EXPECT_TRUE(ini().startsWith("[Gerenciador]\r\nALIAS=ORA_DE_ANTES\r\n"));

    AliasGerenciador.clear(); // as on the first dialog of a run
    // With the alias cleared and no Oracle alias configured, the error names the missing
    // DRIVER=ORACLE instead of an alias.
    ctrlT([](TfrmlogGerenciador& l) { l.btnOK->click(); });
    EXPECT_EQ(dlg().messages().last(),
              QStringLiteral("Não foi possível Efetuar Login. Erro: Nenhum alias com DRIVER=ORACLE "
                             "está configurado."));
    EXPECT_EQ(frmlogGerenciador, nullptr);
}

TEST_F(ManagerLogin, AnUnwritableSettingsFileIsReportedAndTheDialogStillCloses) {
    start();
    // A directory with the settings file's name makes the write fail.
    ASSERT_TRUE(QDir(exeDir()).mkdir(QStringLiteral("Gerenciador.ini")));
    ctrlT([](TfrmlogGerenciador& l) { l.btnCancel->click(); });
    const auto errors = dlg().askedOf(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].text, QStringLiteral("Unable to write to ") + iniPath() + QLatin1Char('.'));
    EXPECT_EQ(frmlogGerenciador, nullptr);
}

TEST_F(ManagerLogin, ASessionWindowThatCouldNotBeMadeLeavesTheEntryAnsweringWithTheError) {
    start();
    // The state a failed window creation leaves: the dialog set, no window.
    auto* orphan = new TfrmlogGerenciador(*DMGerenciador, main().editorHost(), &main());
    frmlogGerenciador = orphan;
    ctrlT();
    ctrlT();
    EXPECT_EQ(loginsShown(), 0);
    EXPECT_EQ(dlg().messages(),
              QStringList(2, QStringLiteral("Erro ao tentar exibir a tela de Login!!")));
    // Deleting the orphan clears frmlogGerenciador again.
    delete orphan;
    EXPECT_EQ(frmlogGerenciador, nullptr);
}
