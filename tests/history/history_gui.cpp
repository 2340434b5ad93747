// The SQL history around the main window: its bound, tabs closed unsaved, the
// history window driven by the keyboard, and recovery after a crash.
#include "history/historywindow.h"
#include "history/sqlhistory.h"
#include "platform/appinfo.h"
#include "support/mainwindowfixture.h"
#include "widgets/sqleditor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>

namespace {

HistoryEntry executed(const QString& text, const QString& alias = QStringLiteral("DEMO")) {
    HistoryEntry e;
    e.when = QDateTime::currentDateTime();
    e.alias = alias;
    e.text = text;
    return e;
}

// Entries as "text" or, for long ones, "<letter> x <length>", so a failure reads well.
QStringList texts(const QList<HistoryEntry>& list) {
    QStringList out;
    for (const HistoryEntry& e : list)
        out << (e.text.size() > 40 ? QStringLiteral("%1 x %2").arg(e.text.at(0)).arg(e.text.size())
                                   : e.text);
    return out;
}

TEST(HistoryStoreBound, KeepsTheNewestByCountAndBySizeButAlwaysTheNewestEntry) {
    QTemporaryDir dir;
    HistoryStore store(dir.filePath(QStringLiteral("h.db")), HistoryLimits{3, 100});
    ASSERT_TRUE(store.isWorking());
    for (int i = 1; i <= 5; ++i)
        store.add(executed(QStringLiteral("select %1").arg(i)));
    EXPECT_EQ(texts(store.entries()),
              QStringList({QStringLiteral("select 5"), QStringLiteral("select 4"),
                           QStringLiteral("select 3")}));
    // 60 + 60 bytes exceed 100: only the newest of the two stays.
    store.add(executed(QString(60, QLatin1Char('a'))));
    store.add(executed(QString(60, QLatin1Char('b'))));
    EXPECT_EQ(texts(store.entries()), QStringList({QStringLiteral("b x 60")}));
    // An entry larger than the whole bound is still kept while it is the newest.
    store.add(executed(QString(300, QLatin1Char('c'))));
    EXPECT_EQ(texts(store.entries()), QStringList({QStringLiteral("c x 300")}));
    // The bound counts bytes: 30 accented letters are 60 bytes of UTF-8, so
    // two such entries exceed 100 although they hold only 60 characters.
    store.add(executed(QString(30, QChar(0xE7))));
    store.add(executed(QString(30, QChar(0xE3))));
    EXPECT_EQ(texts(store.entries()), QStringList({QString(30, QChar(0xE3))}));

    QSqlQuery mode(QSqlDatabase::database(
        QSqlDatabase::connectionNames().filter(QStringLiteral("vantelo-history")).value(0)));
    ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
    EXPECT_EQ(mode.value(0).toString(), QStringLiteral("wal"));
}

TEST(HistoryStoreBound, FilterMatchesTheTextLiterallyWithoutRegardToAsciiCase) {
    QTemporaryDir dir;
    HistoryStore store(dir.filePath(QStringLiteral("h.db")));
    store.add(executed(QStringLiteral("select * from ZM_CLI")));
    store.add(executed(QStringLiteral("select 100% from dual")));
    store.add(executed(QStringLiteral("select zmxcli from t")));
    EXPECT_EQ(texts(store.entries(QStringLiteral("zm_cli"))),
              QStringList({QStringLiteral("select * from ZM_CLI")}));
    EXPECT_EQ(texts(store.entries(QStringLiteral("0%"))),
              QStringList({QStringLiteral("select 100% from dual")}));
}

class HistoryGui : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        path = QDir(exeDir()).filePath(QStringLiteral("history.db"));
        QFile ini(QDir(exeDir()).filePath(QStringLiteral("Historico.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Historico]\r\nARQUIVO=" + path.toLocal8Bit() + "\r\n");
    }
    HistoryStore& store() { return probe().history()->store(); }
    SqlEditor* editor() { return main().currentEditor(); }
    void type(const QString& text) {
        editor()->setFocus();
        QTest::keyClicks(editor(), text);
    }
    QString path;
};

TEST_F(HistoryGui, TabsClosedUnsavedByF4TheMenuAndShutdownAreRecorded) {
    startWith({});
    type(QStringLiteral("select 1"));
    main().btNovoClick();
    type(QStringLiteral("select 2"));
    QTest::keyClick(&main(), Qt::Key_F4);
    main().btNovoClick(); // SQL_3, left empty: nothing to keep
    QTest::keyClick(&main(), Qt::Key_F4);
    main().btNovoClick();
    type(QStringLiteral("select 4"));
    ui().PopupMenu3->findChild<QAction*>(QStringLiteral("FecharGuia1"))->trigger();
    ASSERT_EQ(ui().Pages->count(), 1);
    EXPECT_EQ(texts(store().entries()),
              QStringList({QStringLiteral("select 4"), QStringLiteral("select 2")}));

    main().close(); // SQL_n tabs are not offered for saving
    EXPECT_TRUE(dlg().asked().isEmpty());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("chk"));
    {
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(
            q.exec(QStringLiteral("SELECT text, origin FROM entries ORDER BY id DESC LIMIT 1")) &&
            q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("select 1"));
        EXPECT_EQ(q.value(1).toInt(), int(HistoryEntry::ClosedUnsaved));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM drafts")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0); // a normal end clears the kept texts
        db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("chk"));
}

// Ctrl+O replaces modified text without a question; the text replaced is
// kept in the history first, and the window says how it got there.
TEST_F(HistoryGui, TextReplacedByAnOpenedFileIsKept) {
    startWith({});
    const QString file = QDir(exeDir()).filePath(QStringLiteral("aberto.sql"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("select 'do arquivo'\r\n");
    }
    type(QStringLiteral("select 'digitado'"));
    dlg().choose(file);
    QTest::keyClick(&main(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(editor()->text(), QStringLiteral("select 'do arquivo'\r\n"));
    ASSERT_EQ(store().count(), 1);
    const HistoryEntry kept = store().entries().value(0);
    EXPECT_EQ(kept.text, QStringLiteral("select 'digitado'"));
    EXPECT_EQ(kept.origin, HistoryEntry::ReplacedByOpen);

    // Unmodified text (the file's own) is not kept again.
    dlg().choose(file);
    QTest::keyClick(&main(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(store().count(), 1);

    QString outcome;
    dlg().run([&](QDialog& dialog) {
        auto& w = static_cast<HistoryWindow&>(dialog);
        outcome = w.lvHistorico->topLevelItem(0)->text(2);
        return int(QDialog::Rejected);
    });
    QTest::keyClick(&main(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(outcome, QStringLiteral("Substituído ao abrir arquivo"));
}

TEST_F(HistoryGui, WindowFiltersAsOneTypesAndPlacesTheChoiceByTheKeyboard) {
    startWith({});
    store().add(executed(QStringLiteral("select * from zm_cli")));
    store().add(executed(QStringLiteral("select * from zm_pro\r\nwhere 1 = 1")));
    store().add(executed(QStringLiteral("delete from zm_lixo")));
    QStringList shown;
    int deletedLeft = -1;
    // First: filter, step down to the second match, Enter.
    dlg().run([&](QDialog& dialog) {
        auto& w = static_cast<HistoryWindow&>(dialog);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Histórico de SQL"));
        EXPECT_EQ(w.lvHistorico->topLevelItemCount(), 3);
        QTest::keyClicks(w.edtFiltro, QStringLiteral("SELECT"));
        for (int i = 0; i < w.lvHistorico->topLevelItemCount(); ++i)
            shown << w.lvHistorico->topLevelItem(i)->text(3);
        QTest::keyClick(w.edtFiltro, Qt::Key_Down);
        QTest::keyClick(w.edtFiltro, Qt::Key_Return);
        return dialog.result();
    });
    QTest::keyClick(&main(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(shown, QStringList({QStringLiteral("select * from zm_pro"),
                                  QStringLiteral("select * from zm_cli")}));
    // The editor was empty: the text goes there.
    EXPECT_EQ(ui().Pages->count(), 1);
    EXPECT_EQ(editor()->text(), QStringLiteral("select * from zm_cli"));

    // Second, from the tab menu: Delete the newest, take the next; the
    // editor holds text now, so a new tab receives it.
    dlg().run([&](QDialog& dialog) {
        auto& w = static_cast<HistoryWindow&>(dialog);
        w.lvHistorico->setFocus();
        QTest::keyClick(w.lvHistorico, Qt::Key_Delete);
        deletedLeft = w.lvHistorico->topLevelItemCount();
        QTest::keyClick(w.lvHistorico, Qt::Key_Return);
        return dialog.result();
    });
    ui().PopupMenu3->findChild<QAction*>(QStringLiteral("HistoricoSQL1"))->trigger();
    EXPECT_EQ(deletedLeft, 2);
    ASSERT_EQ(ui().Pages->count(), 2);
    EXPECT_EQ(editor()->text(), QStringLiteral("select * from zm_pro\r\nwhere 1 = 1"));
    EXPECT_EQ(store().count(), 2);
    EXPECT_EQ(dlg().pending(), 0);
}

TEST_F(HistoryGui, TheWindowsSizeAndColumnsComeBackAsTheUserLeftThem) {
    startWith({});
    store().add(executed(QStringLiteral("select 1")));
    QSize designed;
    int designedColumn = 0;
    dlg().run([&](QDialog& dialog) {
        auto& w = static_cast<HistoryWindow&>(dialog);
        designed = w.size();
        designedColumn = w.lvHistorico->header()->sectionSize(1);
        w.resize(designed + QSize(90, 70));
        w.lvHistorico->header()->resizeSection(1, designedColumn + 55);
        QTest::keyClick(w.edtFiltro, Qt::Key_Escape); // closed without taking an entry
        return dialog.result();
    });
    QTest::keyClick(&main(), Qt::Key_H, Qt::ControlModifier);
    QSize again;
    int column = 0;
    dlg().run([&](QDialog& dialog) {
        auto& w = static_cast<HistoryWindow&>(dialog);
        again = w.size();
        column = w.lvHistorico->header()->sectionSize(1);
        w.reject();
        return dialog.result();
    });
    QTest::keyClick(&main(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(designed, QSize(640, 400));
    EXPECT_EQ(again, designed + QSize(90, 70));
    EXPECT_EQ(column, designedColumn + 55);
    EXPECT_EQ(dlg().pending(), 0);
}

// What the child types: a line break at position 0, accents, trailing
// blanks, tabs and a no-break space, and a long pasted part.
QString typedLine() { return QStringLiteral("select 'ação', 'Ç€'   "); }
QString pastedPart() {
    QString s;
    for (int i = 0; i < 2000; ++i)
        s += QStringLiteral("  union all select %1,\t'linha\u00a0%1 é'   \n").arg(i);
    return s;
}
QString expectedText() {
    QString pasted = pastedPart();
    pasted.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return QStringLiteral("\r\n") + typedLine() + QStringLiteral("\r\n") + pasted;
}

// Runs only as the child of the recovery test: the real main window, typed
// into, left running until it is killed.
TEST(HistoryCrashChild, TypesIntoTheWindowUntilKilled) {
    const QString dir = qEnvironmentVariable("VANTELO_TYPIST_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "run by HistoryGui.ACrashedRunsTextsComeBackByteForByte";
    AppInfo::setExecutableFolder(dir);
    TFMain window(QStringList{});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SqlEditor* editor = window.currentEditor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Return);
    for (const QChar c : typedLine()) {
        // QTest knows keys for ASCII only; other letters come as text, as an
        // input method sends them.
        QKeyEvent press(QEvent::KeyPress,
                        c.unicode() < 128 ? QTest::asciiToKey(char(c.unicode())) : 0,
                        Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    editor->insertPlainText(pastedPart()); // as a paste does
    std::printf("typed\n");
    std::fflush(stdout);
    QTest::qWait(120000);
}

TEST_F(HistoryGui, ACrashedRunsTextsComeBackByteForByte) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTELO_TYPIST_DIR"), exeDir());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=HistoryCrashChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (!child.readAllStandardOutput().contains("typed") && clock.elapsed() < 60000)
        child.waitForReadyRead(500);

    // Wait until the child has kept the text, then kill it as a crash would.
    bool kept = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(path);
        while (!kept && clock.elapsed() < 90000) {
            QTest::qWait(250);
            if (!QFile::exists(path) || !db.open())
                continue;
            QSqlQuery q(db);
            kept = q.exec(QStringLiteral("SELECT text FROM drafts")) && q.next() &&
                   q.value(0).toString() == expectedText();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_TRUE(kept) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Another window still running on the same file: its draft is neither
    // offered nor deleted, since its run's lock is held.
    HistoryStore live(path);
    live.saveDraft(QStringLiteral("tab-vivo"), QStringLiteral("SQL_1"),
                   QStringLiteral("select 'outra janela'"));
    live.flush();

    dlg().answer(mrYes);
    startWith({});
    pump(50);
    ASSERT_EQ(dlg().askedOf(QStringLiteral("messageDlg")).size(), 1);
    EXPECT_EQ(dlg().askedOf(QStringLiteral("messageDlg"))[0].text,
              QStringLiteral("O programa não foi encerrado normalmente e deixou um texto SQL não "
                             "salvo. Deseja reabri-lo em uma nova guia?"));
    ASSERT_EQ(ui().Pages->count(), 2); // SQL_1 as always, then the text
    EXPECT_EQ(ui().Pages->tabText(0), QStringLiteral("SQL_1"));
    const QString back = editor()->text();
    EXPECT_EQ(back.size(), expectedText().size());
    EXPECT_TRUE(back == expectedText());
    EXPECT_TRUE(editor()->isModified());
    // Offered once: the text now lives in the history, not among the kept ones.
    EXPECT_TRUE(store().orphanDrafts().isEmpty());
    EXPECT_EQ(store().entries().value(0).origin, HistoryEntry::Recovered);
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek-live"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT text FROM drafts WHERE tab = 'tab-vivo'")));
        EXPECT_TRUE(q.next() && q.value(0).toString() == QStringLiteral("select 'outra janela'"))
            << "the live window's draft is still there";
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek-live"));
}

} // namespace
