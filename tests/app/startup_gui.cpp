// Start-up of the main window: the first tab, the command-line file, the
// status bar and the design of the window.
#include "app/startup.h"
#include "editor/editortabs.h"
#include "support/mainwindowfixture.h"
#include "support/programs.h"
#include "support/qtprinters.h"
#include "widgets/bevelpanel.h"
#include "widgets/clickablelabel.h"
#include "widgets/dbnavigator.h"
#include "widgets/sqleditor.h"
#include "widgets/statuspanelbar.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <csignal>
#include <sys/resource.h>

namespace {

// startWith starts the main window with the given arguments. writeFile puts files next to the
// executable. firstCaption reads the caption of the first editor tab.
class StartUp : public MainWindowFixture {
protected:
    // The file is closed, and so written out, when f leaves scope, before the caller passes the
    // path on. If the open fails, the EXPECT records it but the path is still returned, so the
    // test goes on and fails at the contents.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(exeDir()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString firstCaption() { return ui().Pages->tabText(0); }
};

} // namespace

// With no arguments the window holds one empty tab, SQL_1, whose editor has focus. Timer3 and
// Timer1 run and Timer2 does not.
TEST_F(StartUp, WithoutArgumentsOneEmptyTabAndOnlyLabelsInTheStatusBar) {
    startWith({});
    EXPECT_EQ(main().windowTitle(), QStringLiteral("Zelmar Vantelo"));
    ASSERT_EQ(ui().Pages->count(), 1);
    EXPECT_EQ(firstCaption(), QStringLiteral("SQL_1"));
    EXPECT_EQ(ui().Pages->widget(0)->objectName(), QStringLiteral("SQL_1"));
    ASSERT_NE(main().currentEditor(), nullptr);
    EXPECT_TRUE(main().currentEditor()->text().isEmpty());
    EXPECT_TRUE(main().currentEditor()->hasFocus());
    EXPECT_TRUE(ui().Timer3->isActive());
    EXPECT_TRUE(ui().Timer1->isActive());
    EXPECT_FALSE(ui().Timer2->isActive());

    // The list is indexed by panel: label panels at even places, empty value panels at odd places.
    const QStringList texts = {
        QStringLiteral("Data/Hora:"), QString(), QStringLiteral("Banco:"),   QString(),
        QStringLiteral("Servidor:"),  QString(), QStringLiteral("Usuário:"), QString()};
    // The eight panels, then the one that says what an execution did (empty until one).
    ASSERT_EQ(ui().StatusBar1->panelCount(), 9);
    EXPECT_EQ(ui().StatusBar1->panel(8)->objectName(), QStringLiteral("pnResultado"));
    EXPECT_TRUE(ui().StatusBar1->panelText(8).isEmpty());
    EXPECT_EQ(ui().StatusBar1->panel(7)->width(), 100);
    // Panel 1 is left out of the loop because it holds the current date and time, which keep
    // changing. It is only checked to be non-empty.
    for (int i : {0, 2, 3, 4, 5, 6, 7})
        EXPECT_EQ(ui().StatusBar1->panelText(i), texts[i]) << "panel " << i;
    EXPECT_FALSE(ui().StatusBar1->panelText(1).isEmpty()); // the date and time
    EXPECT_EQ(ui().StatusBar1->panel(7)->toolTip(), QStringLiteral("Usuário Logado"));
    // An empty asked() list means starting up raised no dialog.
    EXPECT_TRUE(dlg().asked().isEmpty());
}

// The file mixes a bare LF with a CRLF. The caption is the path plus one blank, while the tab's
// object name stays SQL_1.
TEST_F(StartUp, OneFileArgumentLoadsTheFileAndCaptionsTheTabWithTheJoinedName) {
    const QString path = writeFile(QStringLiteral("consulta.sql"), "select *\nfrom zm_cli\r\n");
    startWith({path});
    EXPECT_EQ(firstCaption(), path + QLatin1Char(' '));
    // Traced: "select *\nfrom zm_cli\r\n" loads as "select *\r\nfrom zm_cli\r\n". The bare LF
    // becomes CRLF and the existing CRLF is not doubled.
    EXPECT_EQ(main().currentEditor()->text(), QStringLiteral("select *\r\nfrom zm_cli\r\n"));
    EXPECT_FALSE(main().currentEditor()->isModified());
    EXPECT_EQ(ui().Pages->widget(0)->objectName(), QStringLiteral("SQL_1"));
}

TEST_F(StartUp, AnUnquotedPathWithBlanksIsJoinedFromItsArguments) {
    const QString path = writeFile(QStringLiteral("minha consulta de clientes.sql"), "select 1");
    // Splitting at blanks gives several arguments, one per word. The program must join them with
    // single blanks to find the file.
    startWith(path.split(QLatin1Char(' ')));
    EXPECT_EQ(firstCaption(), path + QLatin1Char(' '));
    EXPECT_EQ(main().currentEditor()->text(), QStringLiteral("select 1"));
}

// "Abrir com Vantelo" in a file manager runs the desktop entry's command
// with the file in place of its field code: the file opens as on the command
// line, a path with blanks included.
TEST_F(StartUp, TheDesktopEntryOpensASqlFileAsTheCommandLineDoes) {
    // VANTELO_DESKTOP_ENTRY is the path of the desktop entry file. If a key appears on more than
    // one line, the last one wins.
    QFile entry(QStringLiteral(VANTELO_DESKTOP_ENTRY));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QStringList exec;
    QString mimeTypes;
    for (const QByteArray& line : entry.readAll().split('\n')) {
        if (line.startsWith("Exec="))
            exec = QString::fromUtf8(line.mid(5)).split(QLatin1Char(' '));
        if (line.startsWith("MimeType="))
            mimeTypes = QString::fromUtf8(line.mid(9));
    }
    // MimeType holds a semicolon-separated list, so the whole item must equal application/sql.
    EXPECT_TRUE(mimeTypes.split(QLatin1Char(';')).contains(QStringLiteral("application/sql")));
    ASSERT_EQ(exec.value(0), QStringLiteral("vantelo"));
    const QString path = writeFile(QStringLiteral("consulta de vendas.sql"), "select 1\r\n");
    QStringList arguments;
    // As a launcher does, each %f becomes the whole path as one element, so its blanks stay inside
    // one argument. The assert then requires the Exec line to be exactly the program followed by
    // %f.
    for (const QString& part : exec.mid(1))
        arguments << (part == QLatin1String("%f") ? path : part);
    ASSERT_EQ(arguments, QStringList({path})) << "one file, as one argument";
    startWith(arguments);
    EXPECT_EQ(firstCaption(), path + QLatin1Char(' '));
    EXPECT_EQ(main().currentEditor()->text(), QStringLiteral("select 1\r\n"));
    EXPECT_EQ(ui().Pages->count(), 1);
}

// A path that does not exist leaves the default SQL_1 tab empty and raises no dialog.
TEST_F(StartUp, AMissingFileIsIgnoredSilently) {
    startWith({QDir(exeDir()).filePath(QStringLiteral("nao-existe.sql"))});
    EXPECT_EQ(firstCaption(), QStringLiteral("SQL_1"));
    EXPECT_TRUE(main().currentEditor()->text().isEmpty());
    EXPECT_TRUE(dlg().asked().isEmpty());
}

TEST_F(StartUp, ToolbarButtonsShowPicturesTipsAndNoCaptions) {
    startWith({});
    // The tips hold non-ASCII text in UTF-8 literals, so they are read with fromUtf8.
    const struct {
        const char* name;
        int left;
        int picture;
        const char* tip;
    } buttons[] = {
        {"btConnection", 1, 9, "Conectar/Reconectar ao Banco de Dados.(F6)"},
        {"btTransaction", 27, 1, "Transação.(F7)"},
        {"btRollback", 53, 3, "Rollback. (Ctrl+R)"},
        {"btExec", 81, 4, "Executar. (Ctrl+E)"},
        {"btReqLive", 107, 6,
         "Permitir manutenção dos dados. Não funciona para Views e seleções com mais de uma tabela "
         "! (F5)"},
        {"btNovo", 135, 5, "Nova pasta SQL. (Ctrl+N)"},
        {"btGrava", 200, 7, "Gravar Query atual. (CTRL+S)"},
        {"btfechar", 227, 0, "Fechar Guia. (F4)"},
        {"btselecionartudo", 254, 12, "Selecionar Tudo. (Ctrl+A)"},
        {"btLocalizar", 280, 14, "Localizar. (Ctrl+F)"},
        {"btSubstituir", 306, 15, "Substituir. (Ctrl+U)"},
        {"btcatap", 331, 13, "Gerenciador de Conexões. (Ctrl+T)"},
        {"btajuda", 356, 16, "Ajuda. (F1)"},
    };
    for (const auto& b : buttons) {
        auto* button = main().findChild<QToolButton*>(QLatin1String(b.name));
        // ASSERT ends the test at the first missing button, so the lines below never dereference a
        // null pointer.
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->x(), b.left) << b.name;
        EXPECT_EQ(button->height(), 24) << b.name;
        EXPECT_EQ(button->property("imageIndex").toInt(), b.picture) << b.name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.tip)) << b.name;
        EXPECT_TRUE(button->text().isEmpty()) << b.name;
    }
    // btabrir is reached through button() instead of the name table. Its MenuButtonPopup mode
    // gives it a separate arrow that opens a menu. Export starts disabled.
    EXPECT_EQ(main().button(ToolButton::btGrava)->width(), 26);
    EXPECT_FALSE(main().button(ToolButton::btTransaction)->isChecked());
    EXPECT_EQ(main().button(ToolButton::btabrir)->toolTip(),
              QStringLiteral("Abrir Query.(CTRL+O)"));
    EXPECT_EQ(main().button(ToolButton::btabrir)->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_FALSE(ui().btExport->isEnabled());
    EXPECT_EQ(ui().btExport->property("imageIndex").toInt(), 10);
}

TEST_F(StartUp, LayoutTopToBottomAtTheDesignSizes) {
    startWith({});
    EXPECT_EQ(ui().Panel3->height(), 199);
    EXPECT_EQ(ui().LayoutPanel1->height(), 29);
    EXPECT_EQ(ui().Panel5->height(), 6);
    EXPECT_EQ(ui().Panel2->height(), 26);
    EXPECT_EQ(ui().StatusBar1->height(), 20);
    // From top to bottom: Panel3, then Panel2, then Dados, then the status bar.
    EXPECT_LT(ui().Panel3->y(), ui().Panel2->y());
    EXPECT_LT(ui().Panel2->y(), ui().Dados->y());
    EXPECT_LT(ui().Dados->y(), ui().StatusBar1->y());
    EXPECT_EQ(ui().Dados->currentWidget(), ui().pgDados);
    EXPECT_EQ(ui().Dados->tabText(0), QStringLiteral("Dados"));
    EXPECT_EQ(ui().Dados->tabText(1), QStringLiteral("Estrutura"));
    EXPECT_EQ(ui().lbRequest->x(), 334);
    EXPECT_FALSE(ui().lbRequest->isVisible());
    EXPECT_EQ(ui().lblTimer->text(), QStringLiteral("Timer"));
    EXPECT_FALSE(ui().lblTimer->isVisible());

    DBNavigator* nav = ui().DBNavigator1;
    EXPECT_EQ(nav->width(), 325);
    const QStringList hints = {QStringLiteral("Primeiro registro"),
                               QStringLiteral("Voltar 10 registros"),
                               QStringLiteral("Registro anterior"),
                               QStringLiteral("Próximo registro"),
                               QStringLiteral("Avançar 10 registros"),
                               QStringLiteral("Último registro"),
                               QStringLiteral("Inserir registro"),
                               QStringLiteral("Excluir registro"),
                               QStringLiteral("Editar registro"),
                               QStringLiteral("Gravar alterações do registro"),
                               QStringLiteral("Cancelar alterações do registro"),
                               QStringLiteral("Marcar registro"),
                               QStringLiteral("Voltar ao registro marcado")};
    // hints[i] relies on nbCount matching the 13 hints, listed in the order of the Button values.
    for (int i = 0; i < DBNavigator::nbCount; ++i) {
        QToolButton* b = nav->button(DBNavigator::Button(i));
        EXPECT_EQ(b->toolTip(), hints[i]);
        EXPECT_FALSE(b->isEnabled()) << i; // no dataset open
        EXPECT_EQ(b->size(), QSize(25, 25));
        // A held button repeats first after 500 ms, then every 100 ms.
        EXPECT_TRUE(b->autoRepeat());
        EXPECT_EQ(b->autoRepeatDelay(), 500);
        EXPECT_EQ(b->autoRepeatInterval(), 100);
    }
}

// Qt's own buttons and dialogs speak Portuguese too, whatever the system's language.
TEST(QtTranslations, StandardButtonsAndFileDialogsInPortuguese) {
    // This is a plain test on the running application. The assert message names the package that
    // supplies the pt_BR files.
    QTranslator* translator = installQtTranslations(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr) << "Qt's pt_BR translations (qt6-translations-l10n)";
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("Salvar"));
    QFileDialog dialog;
    // Without DontUseNativeDialog a native dialog might be used, and it would have no
    // QDialogButtonBox child to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    // The expected "&Abrir" keeps the ampersand, the mnemonic marker of the Open button.
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("&Abrir"));
    // The translator is removed before it is deleted, so later tests see untranslated Qt texts
    // again.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

// --help and --version answer on a machine without a display, and start no window.
TEST(ProgramProcess, HelpAndVersionAnswerWithoutADisplay) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these variables removed, the child process has no display to connect to.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    // Each option is checked by one substring of stdout. For -h it is a different line of the same
    // help text.
    const struct {
        const char* option;
        const char* expected;
    } cases[] = {{"--help", "Uso: vantelo [ARQUIVO.sql]\n"},
                 {"-h", "  --version   mostra a versão e sai\n"},
                 {"--version", "Zelmar Vantelo 4.1c r03 ("}};
    for (const auto& c : cases) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(appProgram(), {QLatin1String(c.option)});
        ASSERT_TRUE(program.waitForFinished(30000)) << c.option;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.option;
        EXPECT_EQ(program.exitCode(), 0) << c.option;
        EXPECT_TRUE(QString::fromUtf8(program.readAllStandardOutput())
                        .contains(QString::fromUtf8(c.expected)))
            << c.option;
        // Empty standard error also means no warnings were printed.
        EXPECT_TRUE(program.readAllStandardError().isEmpty()) << c.option;
    }
}

// The program itself, run as a user runs it, under a file-size limit: the
// history cannot be written, and the program says so and goes on.
TEST(ProgramProcess, AFileSizeLimitIsAFailedWriteNotTheEndOfTheProgram) {
    QTemporaryDir data;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The history database goes under the temporary XDG_DATA_HOME. The offscreen platform lets the
    // window start with no display.
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    // As `ulimit -f 4` leaves it, with the signal's default action.
    program.setChildProcessModifier([] {
        const rlimit tight{2048, 2048};
        setrlimit(RLIMIT_FSIZE, &tight);
        std::signal(SIGXFSZ, SIG_DFL);
    });
    program.start(appProgram(), {});
    ASSERT_TRUE(program.waitForStarted());
    const QString history = QDir(data.path()).filePath(QStringLiteral("vantelo/history.db"));
    QElapsedTimer clock;
    clock.start();
    // The loop polls every 50 ms until the history file exists, the program stops or 30 s pass.
    while (!QFile::exists(history) && program.state() == QProcess::Running &&
           clock.elapsed() < 30000)
        program.waitForFinished(50);
    ASSERT_TRUE(QFile::exists(history));
    // This returns early only if the program ends. Otherwise, after 3 s, the program must still be
    // running, and a failure prints its exit code and status.
    program.waitForFinished(3000); // the writes that pass the limit come meanwhile
    EXPECT_EQ(program.state(), QProcess::Running)
        << "exit " << program.exitCode() << " status " << program.exitStatus();
    // The program is declared after data, so it is killed and waited for before the temporary
    // directory is removed.
    program.kill();
    program.waitForFinished(10000);
}
