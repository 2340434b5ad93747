// Saving, opening and the shutdown offer of SQL files, with real files in
// temporary folders and the user's answers scripted.
#include "app/windowrefs.h"
#include "editor/editortabs.h"
#include "editor/sqlfileformat.h"
#include "editor/sqlfiles.h"
#include "platform/gui/commandrunner.h"
#include "support/mainwindowfixture.h"
#include "support/qtprinters.h"
#include "support/statewait.h"
#include "support/unprivileged.h"
#include "widgets/sqleditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Modal results as int, the form answer() is given for the yes/no questions.
const int kYes = mrYes;
const int kNo = mrNo;

// Fixture for real files in a fresh temporary folder. It does not start the window itself, so
// start-up tests can pass a file to startWith or restart.
class SqlFilesBase : public MainWindowFixture {
protected:
    SqlEditor& editor() { return *main().currentEditor(); }
    // A never-saved tab reads SQL_n, an opened file reads as its path, and a file given at
    // start-up reads as its path plus a blank.
    QString caption() { return ui().Pages->tabText(ui().Pages->currentIndex()); }
    // Text as the user leaves it: the modified flag set.
    void typeText(const QString& text) {
        editor().setText(text);
        editor().setModified(true);
    }
    QString path(const QString& name) { return QDir(m_dir.path()).filePath(name); }
    // A file that cannot be opened reads as "<missing>", so a comparison with any expected content
    // fails visibly instead of matching an empty file.
    static QByteArray bytes(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // ASSERT_TRUE returns only from this helper, and the caller goes on.
    static void writeBytes(const QString& file, const QByteArray& content) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Hidden entries are not listed, so the symbolic-link test lists hidden files itself.
    QStringList filesInDir() {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // Opens file into a new tab, as the user does with Ctrl+N and Ctrl+O.
    void openInNewTab(const QString& file) {
        main().btNovoClick();
        dlg().choose(file);
        main().btabrirClick();
    }
    // runCommand's result is ignored here, and tests that need it call runCommand directly.
    void save() {
        runCommand([this] { main().btGravaClick(); });
    }

    QTemporaryDir m_dir;
};

class SqlFilesTest : public SqlFilesBase {
protected:
    void SetUp() override {
        SqlFilesBase::SetUp();
        startWith({});
    }
};

using SqlFilesStartUp = SqlFilesBase;

} // namespace

TEST_F(SqlFilesTest, ABlankEditorSavesNothingAndAsksNothing) {
    // The text holds only blanks and line breaks: the save treats it as empty and does nothing, so
    // the tab keeps SQL_1.
    typeText(QStringLiteral(" \r\n\t \r\n"));
    save();
    EXPECT_TRUE(dlg().asked().isEmpty());
    EXPECT_EQ(caption(), QStringLiteral("SQL_1"));
}

TEST_F(SqlFilesTest,
       TheSaveDialogProposesTheTabNameFirstInTheExecutablesFolderThenInTheLastFolder) {
    // The first tab is SQL_1, so the new one is SQL_2 and the dialog proposes SQL_2.sql.
    main().btNovoClick();
    typeText(QStringLiteral("select 1"));
    // The file dialog is cancelled, so the save stops after asking.
    dlg().cancelFile();
    save();
    ASSERT_EQ(dlg().askedOf("save").size(), 1);
    const FileDialogOptions first = dlg().askedOf("save").at(0).file;
    EXPECT_EQ(first.title, QStringLiteral("Salvar SQL como"));
    EXPECT_EQ(first.fileName, QStringLiteral("SQL_2.sql"));
    EXPECT_EQ(first.initialDir, exeDir());
    EXPECT_EQ(first.defaultExt, QStringLiteral("sql"));
    EXPECT_EQ(first.filterIndex, 1);
    const QList<QPair<QString, QString>> filters = {
        {"Arquivos SQL", "*.sql"}, {"Arquivos Texto", "*.txt"}, {"Todos os Arquivos", "*.*"}};
    EXPECT_EQ(first.filters, filters);
    EXPECT_EQ(caption(), QStringLiteral("SQL_2")); // cancelled: nothing changed
    EXPECT_TRUE(filesInDir().isEmpty());

    // A file opened from another folder in the first tab moves every dialog there.
    QTemporaryDir other;
    const QString elsewhere = QDir(other.path()).filePath(QStringLiteral("clientes.sql"));
    writeBytes(elsewhere, "select * from zm_cli\r\n");
    // The file is opened into tab 0, which becomes a file tab. The open dialog still started in
    // the executable's folder, and the chosen file's folder becomes the last folder.
    ui().Pages->setCurrentIndex(0);
    dlg().choose(elsewhere);
    main().btabrirClick();
    const FileDialogOptions open = dlg().askedOf("open").at(0).file;
    EXPECT_EQ(open.title, QStringLiteral("Abrir SQL"));
    EXPECT_EQ(open.fileName, QStringLiteral("*.sql"));
    EXPECT_EQ(open.initialDir, exeDir());
    EXPECT_EQ(open.filters, filters);
    EXPECT_EQ(open.defaultExt, QStringLiteral("sql"));
    EXPECT_EQ(probe().lastFolder().folder(), QDir::toNativeSeparators(other.path()));

    ui().Pages->setCurrentIndex(1);
    dlg().cancelFile();
    save();
    // Tab 1 is still SQL_2, and its save dialog now starts in the last folder.
    const FileDialogOptions second = dlg().askedOf("save").at(1).file;
    EXPECT_EQ(second.fileName, QStringLiteral("SQL_2.sql"));
    EXPECT_EQ(second.initialDir, QDir::toNativeSeparators(other.path()));

    // A file tab proposes its own full path.
    ui().Pages->setCurrentIndex(0);
    dlg().cancelFile();
    save();
    // Tab 0 holds a file, so its whole path is proposed.
    EXPECT_EQ(dlg().askedOf("save").at(2).file.fileName, elsewhere);
}

TEST_F(SqlFilesTest, SavingToANewFileRenamesTheTabAndLeavesItModifiedSoItIsOfferedAgainAtClose) {
    // The leading blank line and the indent of the first line go, a lone LF becomes CRLF, and the
    // trailing empty lines shrink to one final CRLF, giving "select 1\r\nfrom zm_cli\r\n".
    typeText(QStringLiteral("\r\n  select 1\nfrom zm_cli\r\n\r\n\r\n"));
    const QString report = path(QStringLiteral("report.sql"));
    dlg().choose(report);
    save();
    EXPECT_EQ(bytes(report), QByteArray("select 1\r\nfrom zm_cli\r\n"));
    EXPECT_EQ(caption(), report);
    // The caption becomes the path, while the page keeps its object name SQL_1.
    EXPECT_EQ(ui().Pages->currentWidget()->objectName(), QStringLiteral("SQL_1"));
    // A save to a new file leaves the tab modified, so closing offers it again with the path
    // proposed.
    EXPECT_TRUE(editor().isModified());
    EXPECT_EQ(dlg().asked().size(), 1); // no overwrite question for a new file

    dlg().cancelFile();
    // The offered save dialog is cancelled, yet close still succeeds.
    EXPECT_TRUE(main().close());
    ASSERT_EQ(dlg().askedOf("save").size(), 2);
    EXPECT_EQ(dlg().askedOf("save").at(1).file.fileName, report);
}

TEST_F(SqlFilesTest, OverwritingAsksThenKeepsTheOldVersionAsBak) {
    const QString query = path(QStringLiteral("query.sql"));
    const QString backup = path(QStringLiteral("query.BAK"));
    writeBytes(query, "old text\r\n");
    writeBytes(backup, "older text\r\n");
    typeText(QStringLiteral("select 2\n\n  \n"));

    // No: nothing is touched.
    dlg().choose(query).answer(kNo);
    save();
    const auto asked = dlg().askedOf("messageDlg");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Confirmação"));
    EXPECT_EQ(asked[0].text,
              QStringLiteral("Deseja substituir o arquivo ") + query + QStringLiteral(" ?"));
    EXPECT_EQ(asked[0].buttons, mbYes | mbNo);
    EXPECT_EQ(bytes(query), QByteArray("old text\r\n"));
    EXPECT_EQ(bytes(backup), QByteArray("older text\r\n"));
    EXPECT_TRUE(editor().isModified());

    // Yes: the old version becomes the backup, the file gets the trimmed text.
    dlg().choose(query).answer(kYes);
    save();
    // Yes moves the old text to query.BAK, replacing the older backup, and writes "select 2\n\n
    // \n" trimmed, ending in CRLF.
    EXPECT_EQ(bytes(backup), QByteArray("old text\r\n"));
    EXPECT_EQ(bytes(query), QByteArray("select 2\r\n"));
    EXPECT_FALSE(editor().isModified());
    EXPECT_EQ(caption(), QStringLiteral("SQL_1")); // a SQL_n tab stays without a file
    EXPECT_TRUE(dlg().messages().isEmpty());

    dlg().cancelFile();
    save();
    // The next save still proposes the tab's name, not query.sql.
    EXPECT_EQ(dlg().askedOf("save").last().file.fileName, QStringLiteral("SQL_1.sql"));
}

TEST_F(SqlFilesTest, ABakFileIsBackedUpUnderItsWholeNameAndNeverLost) {
    // The last suffix is replaced by .BAK, and one is added when there is none; a trailing blank
    // is dropped first. A name that already ends in .bak, in either case, keeps its whole name and
    // gains .BAK, so the backup never lands on the file itself.
    EXPECT_EQ(SqlFiles::backupName(QStringLiteral("/d/query.sql")),
              QDir::toNativeSeparators("/d/query.BAK"));
    EXPECT_EQ(SqlFiles::backupName(QStringLiteral("/d/query")),
              QDir::toNativeSeparators("/d/query.BAK"));
    EXPECT_EQ(SqlFiles::backupName(QStringLiteral("/d/a.b.sql ")),
              QDir::toNativeSeparators("/d/a.b.BAK"));
    EXPECT_EQ(SqlFiles::backupName(QStringLiteral("/d/old.bak")),
              QDir::toNativeSeparators("/d/old.bak.BAK"));
    EXPECT_EQ(SqlFiles::backupName(QStringLiteral("/d/old.BAK")),
              QDir::toNativeSeparators("/d/old.BAK.BAK"));

    const QString old = path(QStringLiteral("old.bak"));
    writeBytes(old, "version 1\r\n");
    // Two saves over old.bak. The second one backs up version 2 to old.bak.BAK.
    for (const char* version : {"version 2", "version 3"}) {
        typeText(QLatin1String(version));
        dlg().choose(old).answer(kYes);
        save();
    }
    EXPECT_EQ(bytes(old), QByteArray("version 3\r\n"));
    EXPECT_EQ(bytes(old + QStringLiteral(".BAK")), QByteArray("version 2\r\n"));
    EXPECT_TRUE(dlg().messages().isEmpty());
}

TEST_F(SqlFilesTest, OpeningReplacesTheTextWithoutAQuestionAndPressesTheOpenButton) {
    typeText(QStringLiteral("unsaved work"));
    const QString file = path(QStringLiteral("lido.sql"));
    // The length 25 is given because the literal holds a NUL byte, where the const char*
    // constructor would stop. Loading ends at the NUL, the lone LF and lone CR both become CRLF,
    // and the high bytes are read as Windows-1252.
    writeBytes(file, QByteArray("select\n'a\xE7\xE3o'\rfrom x\0junk", 25));
    dlg().choose(file).answer(mrOk);
    runCommand([this] { main().btabrirClick(); });
    EXPECT_EQ(editor().text(), QStringLiteral("select\r\n'ação'\r\nfrom x"));
    EXPECT_FALSE(editor().isModified());
    EXPECT_EQ(caption(), file);
    ASSERT_EQ(dlg().asked().size(), 2); // the file, then the warning about its NUL byte
    EXPECT_EQ(dlg().asked().at(1).caption, QStringLiteral("Aviso"));
    EXPECT_EQ(dlg().asked().at(1).buttons, mbOK);
    // Open replaces the current tab's text without asking about the unsaved work, and it adds no
    // tab.
    EXPECT_EQ(ui().Pages->count(), 1);
    EXPECT_TRUE(main().button(ToolButton::btabrir)->isDown());
}

TEST_F(SqlFilesTest, AFileCutAtANulByteSaysSoAndIsNeverOverwrittenWithoutAWarning) {
    const QString file = path(QStringLiteral("nulo.sql"));
    // 33 bytes with the NUL at index 10, so only "select 1\r\n" reaches the editor.
    const QByteArray original("select 1\r\n\0-- resto importante\r\n", 33);
    writeBytes(file, original);
    dlg().choose(file).answer(mrOk);
    runCommand([this] { main().btabrirClick(); });
    EXPECT_EQ(editor().text(), QStringLiteral("select 1\r\n"));
    ASSERT_EQ(dlg().askedOf("messageDlg").size(), 1);
    EXPECT_EQ(dlg().askedOf("messageDlg").at(0).text,
              QStringLiteral("O arquivo ") + file +
                  QStringLiteral(" contém um byte nulo: o texto depois do primeiro byte nulo não "
                                 "foi carregado."));
    const QString warning =
        QStringLiteral("O arquivo ") + file +
        QStringLiteral(" foi aberto só até o primeiro byte nulo: o texto depois dele não está no "
                       "editor e não será gravado. Deseja substituir o arquivo assim mesmo?");

    // No: nothing is asked further, nothing is written.
    typeText(QStringLiteral("select 2"));
    dlg().clear();
    // With No to the warning, the overwrite question is never asked.
    dlg().choose(file).answer(kNo);
    save();
    ASSERT_EQ(dlg().askedOf("messageDlg").size(), 1);
    EXPECT_EQ(dlg().askedOf("messageDlg").at(0).text, warning);
    EXPECT_EQ(dlg().askedOf("messageDlg").at(0).caption, QStringLiteral("Aviso"));
    EXPECT_EQ(dlg().askedOf("messageDlg").at(0).buttons, mbYes | mbNo);
    EXPECT_EQ(bytes(file), original);
    EXPECT_TRUE(editor().isModified());

    // Yes, then the usual question: the whole old file is the backup.
    dlg().clear();
    // Two answers are queued: Yes to the warning, then Yes to the overwrite question. The backup
    // then receives all 33 original bytes.
    dlg().choose(file).answer(kYes).answer(kYes);
    save();
    ASSERT_EQ(dlg().askedOf("messageDlg").size(), 2);
    EXPECT_EQ(dlg().askedOf("messageDlg").at(1).text,
              QStringLiteral("Deseja substituir o arquivo ") + file + QStringLiteral(" ?"));
    EXPECT_EQ(bytes(file), QByteArray("select 2\r\n"));
    EXPECT_EQ(bytes(path(QStringLiteral("nulo.BAK"))), original);

    // The next save would replace that backup: it is warned about again, from any tab.
    main().btNovoClick();
    typeText(QStringLiteral("select 3"));
    dlg().clear();
    dlg().choose(file).answer(kNo);
    save();
    EXPECT_EQ(dlg().askedOf("messageDlg").at(0).text, warning);
    EXPECT_EQ(bytes(path(QStringLiteral("nulo.BAK"))), original);

    // Opened again without a NUL byte, the file saves as any other.
    ui().Pages->setCurrentIndex(0);
    dlg().clear();
    dlg().choose(file);
    // The file now holds "select 2\r\n" with no NUL, so the reopen drops the warning and only the
    // usual question remains.
    runCommand([this] { main().btabrirClick(); });
    typeText(QStringLiteral("select 4"));
    dlg().choose(file).answer(kYes);
    save();
    EXPECT_EQ(dlg().askedOf("messageDlg").size(), 1);
    EXPECT_EQ(bytes(file), QByteArray("select 4\r\n"));
}

TEST_F(SqlFilesTest, AFileThatCannotBeReadLeavesTheEditorAsItWas) {
    typeText(QStringLiteral("keep me"));
    // A folder named like an SQL file cannot be read as one.
    QDir(m_dir.path()).mkdir(QStringLiteral("pasta.sql"));
    const struct {
        QString file;
        QString reason;
    } cases[] = {{path(QStringLiteral("apagado.sql")), QStringLiteral("No such file or directory")},
                 {path(QStringLiteral("pasta.sql")), QString()}};
    for (const auto& c : cases) {
        dlg().clear();
        dlg().choose(c.file);
        // runCommand reports the failure as false, and the tab's text, flag and caption are left
        // untouched.
        EXPECT_FALSE(runCommand([this] { main().btabrirClick(); }));
        ASSERT_EQ(dlg().messages().size(), 1) << c.file.toStdString();
        const QString shown = dlg().messages().at(0);
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Cannot "))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QLatin1Char('"') + c.file + QLatin1Char('"')))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.reason)) << shown.toStdString();
        EXPECT_EQ(editor().text(), QStringLiteral("keep me"));
        EXPECT_TRUE(editor().isModified());
        EXPECT_EQ(caption(), QStringLiteral("SQL_1"));
    }
}

TEST_F(SqlFilesTest, WritingIntoAFolderThatIsGoneShowsTheErrorAndChangesNothing) {
    typeText(QStringLiteral("select 1"));
    // The folder sumiu was never made, so the file cannot be created.
    const QString target = path(QStringLiteral("sumiu/novo.sql"));
    dlg().choose(target);
    save();
    ASSERT_EQ(dlg().messages().size(), 1);
    EXPECT_TRUE(dlg().messages().at(0).startsWith(QStringLiteral("Cannot create file \"") + target +
                                                  "\". "))
        << dlg().messages().at(0).toStdString();
    EXPECT_EQ(caption(), QStringLiteral("SQL_1"));
    EXPECT_TRUE(editor().isModified());
}

TEST_F(SqlFilesTest, AFileDeletedBeforeTheBackupIsAFailedBackupAndNothingIsWritten) {
    // Another program deletes the file while the user reads the question.
    class DeletingDialogs : public ScriptedDialogs {
    public:
        QString victim;
        int messageDlg(const QString& text, MsgType type, int buttons) override {
            QFile::remove(victim);
            return ScriptedDialogs::messageDlg(text, type, buttons);
        }
    } deleting;
    const QString query = path(QStringLiteral("query.sql"));
    writeBytes(query, "old\r\n");
    deleting.victim = query;
    typeText(QStringLiteral("new"));
    deleting.choose(query).answer(kYes);
    save();
    EXPECT_EQ(deleting.messages(),
              QStringList{QStringLiteral("Não foi possível criar o arquivo de backup.")});
    // Nothing was written: there is neither a backup nor a new file.
    EXPECT_TRUE(filesInDir().isEmpty());
    EXPECT_TRUE(editor().isModified());
}

TEST_F(SqlFilesTest, AFailedWriteLeavesTheOldTextUnderItsNameAndTheOlderBackup) {
    const QString query = path(QStringLiteral("query.sql"));
    writeBytes(query, "old\r\n");
    writeBytes(path(QStringLiteral("query.BAK")), "older\r\n");
    typeText(QStringLiteral("a text longer than the file size limit"));

    // The write runs into a file size limit, as on a full disk.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    dlg().choose(query).answer(kYes);
    save();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(dlg().messages().size(), 1);
    EXPECT_EQ(dlg().messages().at(0), QStringLiteral("Cannot write file \"%1\". %2.")
                                          .arg(query, QString::fromLocal8Bit(strerror(EFBIG))));
    // Both files keep their texts, so the failed write replaced neither the file nor the backup.
    EXPECT_EQ(bytes(query), QByteArray("old\r\n"));
    EXPECT_EQ(bytes(path(QStringLiteral("query.BAK"))), QByteArray("older\r\n"));
    // No half-written file is left beside them.
    EXPECT_EQ(filesInDir(),
              (QStringList{QStringLiteral("query.BAK"), QStringLiteral("query.sql")}));
    EXPECT_TRUE(editor().isModified());
}

TEST_F(SqlFilesTest, OverwritingKeepsTheFilesPermissions) {
    const QString query = path(QStringLiteral("query.sql"));
    writeBytes(query, "old\r\n");
    // Read and write for owner and user only; the saved file must end with exactly this set.
    const auto ownerOnly =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(query, ownerOnly));
    typeText(QStringLiteral("select 1"));
    dlg().choose(query).answer(kYes);
    save();
    EXPECT_EQ(bytes(query), QByteArray("select 1\r\n"));
    EXPECT_EQ(QFile::permissions(query), ownerOnly);
    EXPECT_EQ(bytes(path(QStringLiteral("query.BAK"))), QByteArray("old\r\n"));
}

TEST_F(SqlFilesTest, SavingThroughASymbolicLinkKeepsTheLinkAndBacksUpTheOldText) {
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("real")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("link")));
    const QString real = path(QStringLiteral("real/q.sql"));
    const QString link = path(QStringLiteral("link/q.sql"));
    writeBytes(real, "old text\r\n");
    // A relative link in link/ pointing at real/q.sql.
    ASSERT_TRUE(QFile::link(QStringLiteral("../real/q.sql"), link));
    openInNewTab(link);
    typeText(QStringLiteral("select 2"));
    dlg().choose(link).answer(kYes);
    save();
    EXPECT_TRUE(dlg().messages().isEmpty()) << dlg().messages().join('\n').toStdString();
    // The save wrote through the link: the link still points at the same target, and the real file
    // holds the new text.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath());
    EXPECT_EQ(bytes(link), QByteArray("select 2\r\n"));
    EXPECT_EQ(bytes(real), QByteArray("select 2\r\n"));
    // The backup goes beside the link, as a regular file holding the old text.
    const QString backup = path(QStringLiteral("link/q.BAK"));
    EXPECT_FALSE(QFileInfo(backup).isSymLink());
    EXPECT_EQ(bytes(backup), QByteArray("old text\r\n"));
    // Hidden entries are included so that a temporary file left in the real folder would show up.
    EXPECT_EQ(QDir(path(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("q.sql")});
    EXPECT_FALSE(editor().isModified());
}

TEST_F(SqlFilesTest, AFileThatMayNotBeWrittenIsRefusedWithTheSystemsReason) {
    VANTELO_RUN_UNPRIVILEGED();
    // A running program's file may not be written, whoever asks.
    const QString busy = path(QStringLiteral("programa.sql"));
    // A copy of sleep runs for 60 seconds, and its file cannot be opened for writing while it runs
    // ("Text file busy").
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), busy));
    QProcess running;
    running.start(busy, {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted());
    struct Case {
        QString file;
        QString reason;
    };
    // A read-only file in a folder the user may write.
    const QString readOnly = path(QStringLiteral("leitura.sql"));
    writeBytes(readOnly, "old\r\n");
    // Owner and user may only read.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadUser));
    const QList<Case> cases = {{busy, QStringLiteral("Text file busy")},
                               {readOnly, QStringLiteral("Permission denied")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QByteArray before = bytes(c.file);
        const QStringList filesBefore = filesInDir();
        typeText(QStringLiteral("select 1"));
        dlg().clear();
        dlg().choose(c.file).answer(kYes);
        save();
        // Each refusal comes before any backup or temporary file is made, and the message gives
        // the system's reason after the path.
        EXPECT_EQ(dlg().messages(),
                  QStringList{QStringLiteral("Cannot create file \"") + c.file +
                              QStringLiteral("\". ") + c.reason + QLatin1Char('.')});
        EXPECT_EQ(bytes(c.file), before);
        EXPECT_EQ(filesInDir(), filesBefore); // no backup, no temporary file
        EXPECT_TRUE(editor().isModified());
    }
    // The running copy is stopped so that its file can be removed with the folder.
    running.kill();
    running.waitForFinished();
}

TEST_F(SqlFilesTest, CharactersOutsideTheCodePageAreSavedOnlyWhenTheUserAgrees) {
    // The arrow U+2192 is not in Windows-1252, the form a new tab writes.
    typeText(QStringLiteral("select 1\r\nfrom x -- \u2192 ok"));
    const QString file = path(QStringLiteral("seta.sql"));
    // No to the code-page question. It is the only dialog shown, before any file dialog, so no
    // file is made.
    dlg().answer(kNo);
    save();
    ASSERT_EQ(dlg().asked().size(), 1);
    EXPECT_EQ(
        dlg().asked().at(0).text,
        QStringLiteral(
            "O texto contém caracteres que não existem no padrão Windows-1252 (o primeiro é "
            "\"\u2192\", na linha 2). Eles serão gravados como \"?\". Deseja gravar assim mesmo?"));
    EXPECT_TRUE(filesInDir().isEmpty());

    dlg().answer(kYes).choose(file);
    save();
    // The arrow is written as "?", and a final CRLF is added.
    EXPECT_EQ(bytes(file), QByteArray("select 1\r\nfrom x -- ? ok\r\n"));
}

TEST_F(SqlFilesTest, AtCloseOnlyTheModifiedFileTabsAreOffered) {
    const QString changed = path(QStringLiteral("changed.sql"));
    const QString untouched = path(QStringLiteral("untouched.sql"));
    writeBytes(changed, "select 1\r\n");
    writeBytes(untouched, "select 2\r\n");
    // Tab 0 is a modified SQL_1 tab, tab 1 holds the changed file and tab 2 the untouched one.
    typeText(QStringLiteral("select 0 -- never saved"));
    openInNewTab(changed);
    typeText(QStringLiteral("select 11"));
    openInNewTab(untouched);
    ui().Pages->setCurrentIndex(0);
    dlg().clear();

    // Only tab 1 is offered: SQL_1 is modified but holds no file, and tab 2 is unmodified. Yes
    // answers the overwrite question.
    dlg().choose(changed).answer(kYes);
    EXPECT_TRUE(main().close());
    ASSERT_EQ(dlg().askedOf("save").size(), 1);
    EXPECT_EQ(dlg().askedOf("save").at(0).file.fileName, changed);
    EXPECT_EQ(bytes(changed), QByteArray("select 11\r\n"));
    EXPECT_EQ(bytes(path(QStringLiteral("changed.BAK"))), QByteArray("select 1\r\n"));
    // After the loop, tab 0, which was current before, is current again.
    EXPECT_EQ(ui().Pages->currentIndex(), 0);
    EXPECT_FALSE(main().isVisible());
}

TEST_F(SqlFilesTest, ABackupFailureAtCloseStopsTheLoopAndKeepsTheWindowOpen) {
    const QString first = path(QStringLiteral("first.sql"));
    const QString second = path(QStringLiteral("second.sql"));
    writeBytes(first, "select 1\r\n");
    writeBytes(second, "select 2\r\n");
    openInNewTab(first);
    typeText(QStringLiteral("select 10"));
    openInNewTab(second);
    typeText(QStringLiteral("select 20"));
    // A folder under the backup's name cannot be replaced.
    QDir(m_dir.path()).mkpath(QStringLiteral("first.BAK/inside"));
    // The tabs are SQL_1, first and second, so tab 1 is first's.
    ui().Pages->setCurrentIndex(1);
    dlg().clear();

    dlg().choose(first).answer(kYes);
    // close returns false after the failure, and the second file's save is never offered.
    EXPECT_FALSE(main().close());
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(dlg().messages(),
              QStringList{QStringLiteral("Não foi possível criar o arquivo de backup.")});
    EXPECT_EQ(dlg().askedOf("save").size(), 1); // the second file was not visited
    EXPECT_EQ(bytes(first), QByteArray("select 1\r\n"));
    EXPECT_TRUE(main().currentEditor()->isModified());
    EXPECT_EQ(main().currentEditor()->text(), QStringLiteral("select 10"));
}

TEST_F(SqlFilesStartUp, AStartUpFileWithANulByteIsLoadedWithAWarning) {
    const QString file = path(QStringLiteral("inicio.sql"));
    // 14 bytes, with the NUL right after "select 1".
    writeBytes(file, QByteArray("select 1\0resto", 14));
    dlg().answer(mrOk);
    startWith({file});
    EXPECT_EQ(editor().text(), QStringLiteral("select 1"));
    ASSERT_EQ(dlg().askedOf("messageDlg").size(), 1);
    EXPECT_TRUE(dlg().askedOf("messageDlg").at(0).text.contains(QStringLiteral("byte nulo")));

    typeText(QStringLiteral("select 2"));
    // The NUL-byte warning comes again on save, and No keeps all 14 bytes.
    dlg().choose(caption()).answer(kNo);
    save();
    EXPECT_TRUE(dlg().askedOf("messageDlg").at(1).text.contains(QStringLiteral("byte nulo")));
    EXPECT_EQ(bytes(file), QByteArray("select 1\0resto", 14));
}

// A file on the command line gives a caption that ends in a blank.
TEST_F(SqlFilesStartUp, TheStartUpNameWithItsFinalBlankSavesOverTheSameFile) {
    const QString file = path(QStringLiteral("inicio.sql"));
    writeBytes(file, "select 1\r\n");
    startWith({file});
    ASSERT_EQ(caption(), file + QLatin1Char(' '));
    typeText(QStringLiteral("select 2"));
    dlg().choose(caption()).answer(kYes);
    save();
    EXPECT_EQ(bytes(file), QByteArray("select 2\r\n"));
    EXPECT_EQ(bytes(path(QStringLiteral("inicio.BAK"))), QByteArray("select 1\r\n"));
    // Saving to the caption, blank included, writes inicio.sql and inicio.BAK only; no file is
    // made under a name ending in the blank.
    EXPECT_EQ(filesInDir().size(), 2);
}

TEST_F(SqlFilesTest, UtfEightFilesKeepTheirFormAndWindows1252FilesTheirsByteForByte) {
    struct Case {
        const char* name;
        QByteArray content;
        QString text; // what the editor shows
        QString form; // in the tab's tool tip
    };
    // An unmarked file holding only ASCII reads as Windows-1252, and a marked one keeps its mark.
    // LF files show CRLF in the editor yet save back with LF.
    const QList<Case> cases = {
        {"bom.sql", QByteArray("\xEF\xBB\xBF-- ação\r\nselect 'coração' from dual\r\n"),
         QStringLiteral("-- ação\r\nselect 'coração' from dual\r\n"),
         QStringLiteral("UTF-8 com BOM")},
        {"git.sql", QByteArray("select 'é'\nfrom t\n"), QStringLiteral("select 'é'\r\nfrom t\r\n"),
         QStringLiteral("UTF-8")},
        {"ansi.sql", QByteArray("select 'a\xE7\xE3o \x80'\r\n"),
         QStringLiteral("select 'ação €'\r\n"), QStringLiteral("Windows-1252")},
        {"ascii.sql", QByteArray("select 1\r\n"), QStringLiteral("select 1\r\n"),
         QStringLiteral("Windows-1252")},
        // Plain ASCII after a byte-order mark is still the marked UTF-8.
        {"asciibom.sql", QByteArray("\xEF\xBB\xBFselect 1\r\n"), QStringLiteral("select 1\r\n"),
         QStringLiteral("UTF-8 com BOM")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        writeBytes(file, c.content);
        openInNewTab(file);
        EXPECT_EQ(editor().text(), c.text);
        EXPECT_TRUE(ui().Pages->tabToolTip(ui().Pages->currentIndex()).endsWith(c.form));
        editor().setModified(true);
        dlg().choose(file).answer(kYes);
        save();
        // With no edit, the save gives back exactly the bytes that were read, mark and line ends
        // included.
        EXPECT_EQ(bytes(file), c.content);
        EXPECT_TRUE(dlg().messages().isEmpty()) << "nothing to confirm: every character fits";
        // An edit is written in the file's own form too.
        editor().setText(editor().text() + QStringLiteral("-- fim ü"));
        dlg().choose(file).answer(kYes);
        save();
        EXPECT_EQ(bytes(file).endsWith(c.content.contains('\r') ? "-- fim \xC3\xBC\r\n"
                                                                : "-- fim \xC3\xBC\n"),
                  QString(c.form).startsWith(QStringLiteral("UTF-8")));
    }
    // A new tab writes Windows-1252.
    main().btNovoClick();
    typeText(QStringLiteral("select 'ç'"));
    dlg().choose(path(QStringLiteral("novo.sql")));
    save();
    // A new tab writes Windows-1252 with a final CRLF.
    EXPECT_EQ(bytes(path(QStringLiteral("novo.sql"))), QByteArray("select '\xE7'\r\n"));
}

// A UTF-8 file keeps the line ends it had, line by line, mixed ones and a
// missing last one included; edited and added lines take the file's own.
TEST_F(SqlFilesTest, AUtfEightFileKeepsItsOwnMixedLineEnds) {
    struct Case {
        const char* name;
        QByteArray content;
        QString edit; // appended to the editor's text ("" leaves it as it is)
        QByteArray saved;
    };
    // In mais.sql the added line follows a last line ending in LF, and it is written with LF.
    const QList<Case> cases = {
        {"misto.sql", QByteArray("select 'é'\r\nfrom t\nwhere x = 1\r\norder by 1\n"), QString(),
         QByteArray("select 'é'\r\nfrom t\nwhere x = 1\r\norder by 1\n")},
        {"sem_fim.sql", QByteArray("select 'é'\nfrom t\r\nwhere 1 = 1"), QString(),
         QByteArray("select 'é'\nfrom t\r\nwhere 1 = 1")},
        {"cr.sql", QByteArray("select 'é'\rfrom t\r\n"), QString(),
         QByteArray("select 'é'\rfrom t\r\n")},
        {"mais.sql", QByteArray("select 'é'\r\nfrom t\nwhere 1 = 1\n"), QStringLiteral("and 2 = 2"),
         QByteArray("select 'é'\r\nfrom t\nwhere 1 = 1\nand 2 = 2\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        writeBytes(file, c.content);
        openInNewTab(file);
        if (!c.edit.isEmpty())
            editor().setText(editor().text() + c.edit);
        editor().setModified(true);
        dlg().choose(file).answer(kYes);
        save();
        EXPECT_EQ(bytes(file), c.saved);
    }
    // A line edited in the middle keeps the end of the line it replaced.
    const QString file = path(QStringLiteral("meio.sql"));
    writeBytes(file, "select 'é'\nfrom t\r\nwhere 1 = 1\n");
    openInNewTab(file);
    // The edited second line keeps its CRLF, while the other lines keep LF.
    editor().setText(editor().text().replace(QStringLiteral("from t"), QStringLiteral("from u")));
    editor().setModified(true);
    dlg().choose(file).answer(kYes);
    save();
    EXPECT_EQ(bytes(file), QByteArray("select 'é'\nfrom u\r\nwhere 1 = 1\n"));
}

// UTF-8 text with a byte that is not UTF-8 opens as Windows-1252, and the user
// hears so; a Windows-1252 file opens without a word.
TEST_F(SqlFilesTest, AUtfEightFileWithAnInvalidByteOpensAsWindows1252AndSaysSo) {
    const QString file = path(QStringLiteral("quebrado.sql"));
    writeBytes(file, "select 'a\xC3\xA7\xC3\xA3o'\r\nfrom t\r\nwhere x = '\xE9'\r\n");
    main().btNovoClick();
    dlg().choose(file).answer(mrOk);
    runCommand([this] { main().btabrirClick(); });
    EXPECT_EQ(editor().text(), QStringLiteral("select 'a\u00c3\u00a7\u00c3\u00a3o'\r\nfrom "
                                              "t\r\nwhere x = '\u00e9'\r\n"));
    ASSERT_EQ(dlg().askedOf("messageDlg").size(), 1);
    EXPECT_EQ(dlg().askedOf("messageDlg").at(0).text,
              QStringLiteral("O arquivo %1 parece estar em UTF-8, mas tem um byte inválido na "
                             "linha 3: foi aberto como Windows-1252, e os caracteres acentuados "
                             "podem aparecer trocados. Confira o texto antes de executá-lo ou "
                             "gravá-lo.")
                  .arg(file));
    EXPECT_TRUE(ui().Pages->tabToolTip(ui().Pages->currentIndex()).endsWith("Windows-1252"));

    dlg().clear();
    const QString ansi = path(QStringLiteral("ansi.sql"));
    writeBytes(ansi, "select 'a\xE7\xE3o'\r\n");
    openInNewTab(ansi);
    // A Windows-1252 file that never looked like UTF-8 opens without any message.
    EXPECT_TRUE(dlg().askedOf("messageDlg").isEmpty());
}

namespace {

// A start-up file of a few megabytes: several slices of the editor's load.
// Windows-1252 with CR LF, or UTF-8 with a byte-order mark and every kind
// of line end (which a save keeps).
QByteArray bigFile(bool utf8) {
    // Lines are added until the output reaches 3 MiB. The UTF-8 file cycles through CRLF, LF, CRLF
    // and CR, and the other file uses CRLF only. toLatin1 gives the right bytes because the
    // accented letters used have the same codes in Latin-1 and Windows-1252.
    QByteArray out = utf8 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    const char* ends[] = {"\r\n", "\n", "\r\n", "\r"};
    for (int i = 0; out.size() < 3 * 1024 * 1024; ++i) {
        const QString line = QStringLiteral("insert into zm_cli values (%1, 'Conceição nº %1', "
                                            "'São Paulo', %1.50);")
                                 .arg(i);
        out += utf8 ? line.toUtf8() : line.toLatin1();
        out += utf8 ? ends[i % 4] : "\r\n";
    }
    return out;
}

// The editor's text of the main window, in characters, when it was first exposed.
class ExposedLength : public QObject {
public:
    // Filters every event in the application; the first Expose of the main window's handle, while
    // it is exposed, records the editor's length.
    ExposedLength() { qApp->installEventFilter(this); }
    int at = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (at < 0 && event->type() == QEvent::Expose && FMain &&
            watched == FMain->windowHandle() && FMain->windowHandle()->isExposed())
            at = FMain->currentEditor()->document()->characterCount() - 1;
        // Returning false lets every event through.
        return false;
    }
};

} // namespace

// The window is on the screen before a big file's text is all in the
// editor; the file then opens as a small one does, and saves byte for byte.
TEST_F(SqlFilesStartUp, ABigStartUpFileComesAfterTheWindowShowsAndSavesByteForByte) {
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "Windows-1252");
        const QString file = path(QStringLiteral("grande.sql"));
        const QByteArray content = bigFile(utf8);
        writeBytes(file, content);
        ExposedLength exposed;
        restart({file});
        EXPECT_GE(exposed.at, 0) << "the window was exposed";
        const QString whole = SqlFileFormat::decode(content);
        // Less than half the decoded text was in the editor when the window first showed.
        EXPECT_LT(exposed.at, whole.size() / 2) << "the text came before the window showed";
        // The caption turns into the path plus a blank only once the load has finished.
        ASSERT_TRUE(QTest::qWaitFor([this, &file] { return caption() == file + QLatin1Char(' '); },
                                    kStateTimeoutMs));
        EXPECT_EQ(editor().text(), whole);
        EXPECT_FALSE(editor().isModified());
        EXPECT_TRUE(dlg().asked().isEmpty());

        // Saving back over the caption gives the original bytes, mark and mixed line ends
        // included.
        dlg().choose(caption()).answer(kYes);
        save();
        EXPECT_EQ(bytes(file), content);
        dlg().clear();
    }
}

// Esc stops the load: the file stays as it was, the tab keeps the text read
// so far without naming the file, and a save over the file asks first.
TEST_F(SqlFilesStartUp, EscStopsABigStartUpFileAndTheFileIsKept) {
    const QString file = path(QStringLiteral("grande.sql"));
    const QByteArray content = bigFile(false);
    writeBytes(file, content);
    dlg().answer(mrOk);
    // The user presses Esc as soon as the text starts to come.
    ActWhen esc([] { return FMain && FMain->currentEditor()->document()->characterCount() > 1; },
                [] { QTest::keyClick(FMain->currentEditor(), Qt::Key_Escape); }, 0);
    startWith({file});
    // The stop is reported in a message box containing "interrompida".
    ASSERT_TRUE(QTest::qWaitFor([this] { return dlg().askedOf("messageDlg").size() == 1; },
                                kStateTimeoutMs));
    EXPECT_TRUE(dlg().askedOf("messageDlg").at(0).text.contains(QStringLiteral("interrompida")));
    // The tab stays SQL_1 and unmodified, holding a leading part of the text.
    EXPECT_EQ(caption(), QStringLiteral("SQL_1"));
    const QString text = editor().text();
    const QString whole = SqlFileFormat::decode(content);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_LT(text.size(), whole.size());
    EXPECT_TRUE(whole.startsWith(text));
    EXPECT_FALSE(editor().isModified());

    // The save proposes the tab's own name; chosen over the file, it asks.
    dlg().choose(file).answer(kNo);
    save();
    EXPECT_EQ(dlg().askedOf("save").at(0).file.fileName, QStringLiteral("SQL_1.sql"));
    ASSERT_EQ(dlg().askedOf("messageDlg").size(), 2);
    EXPECT_TRUE(dlg().askedOf("messageDlg").at(1).text.contains(QStringLiteral("interrompida")));
    EXPECT_EQ(bytes(file), content);
    EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("grande.sql")});
    // Closing asks nothing more: the tab holds no file.
    EXPECT_TRUE(main().close());
    // Closing adds no question: the tab is unmodified and holds no file.
    EXPECT_EQ(dlg().askedOf("messageDlg").size(), 2);
}
