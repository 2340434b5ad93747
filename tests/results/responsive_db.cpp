// Waiting on the server from the real main window: the window keeps
// painting and counting, input made meanwhile is dropped, and Esc cancels
// the running statement on PostgreSQL (libpq, ODBC) and SQLite.
#include "resultsfixture.h"

#include "app/windowwait.h"
#include "support/statewait.h"
#include "widgets/statuspanelbar.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <thread>

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Acts once, from inside the wait, when ready says so: a user at the
// frozen (or not) window.
class DuringWait : public QObject {
public:
    DuringWait(WindowWait& wait, std::function<bool()> ready, std::function<void()> act)
        : m_wait(wait), m_ready(std::move(ready)), m_act(std::move(act)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_done || !m_wait.waiting() || !m_ready())
                return;
            m_done = true;
            m_act();
        });
        m_timer.start(20);
    }
    bool done() const { return m_done; }

private:
    WindowWait& m_wait;
    std::function<bool()> m_ready;
    std::function<void()> m_act;
    QTimer m_timer;
    bool m_done = false;
};

// What the window showed during a wait, before the action.
struct Seen {
    QString firstTimerText;
    bool timerChanged = false;
    bool busyCursor = false;
    bool cancelShown = false;
};

// Ready once the timer label has moved on from its first reading while
// painting; notes the cursor and the cancel button.
std::function<bool()> timerMoved(TFMainComponents& ui, WindowWait& wait, PaintCounter& paints,
                                 Seen& seen) {
    return [&] {
        if (seen.firstTimerText.isEmpty())
            seen.firstTimerText = ui.lblTimer->text();
        seen.busyCursor = QApplication::overrideCursor() &&
                          QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        seen.cancelShown = wait.cancelButton()->isVisible();
        seen.timerChanged = ui.lblTimer->isVisible() && ui.lblTimer->text() != seen.firstTimerText;
        return seen.timerChanged && paints.count >= 2;
    };
}

// Runs the application's own loop, as after a command (it goes idle in
// between), until ready() holds.
bool idleUntil(const std::function<bool()>& ready) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ready())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(kStateTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return ready();
}

} // namespace

class ResponsiveDb : public ResultsDb {
protected:
    WindowWait& wait() { return probe().windowWait(); }
    bool cancelledMessage() {
        const QStringList shown = errorsShown();
        return shown.size() == 1 &&
               shown[0].contains(QStringLiteral("canceling statement due to user request"));
    }
};

TEST_F(ResponsiveDb, ASleepingStatementKeepsTheWindowAliveAndEscCancelsIt) {
    connectDirect();
    PaintCounter paints(ui().lblTimer);
    Seen seen;
    QElapsedTimer sinceEsc;
    DuringWait user(wait(), timerMoved(ui(), wait(), paints, seen), [&] {
        sinceEsc.start();
        QTest::keyClick(main().currentEditor(), Qt::Key_Escape);
    });
    EXPECT_FALSE(execute(QStringLiteral("select pg_sleep(30)")));
    ASSERT_TRUE(user.done());
    // The statement ended well before its own 30 seconds.
    EXPECT_LT(sinceEsc.elapsed(), 25000);
    EXPECT_TRUE(seen.timerChanged);
    EXPECT_TRUE(seen.busyCursor);
    EXPECT_TRUE(seen.cancelShown);
    EXPECT_TRUE(cancelledMessage()) << errorsShown().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(ui().lblTimer->isVisible()) << "a failed run hides the timer, as before";
    EXPECT_FALSE(wait().cancelButton()->isVisible());
    EXPECT_TRUE(idleUntil([] { return QApplication::overrideCursor() == nullptr; }));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The connection goes on.
    dlg().clear();
    ASSERT_TRUE(execute(QStringLiteral("select 42 as n")));
    EXPECT_EQ(probe().query()->text(0, 0), "42");
    EXPECT_TRUE(ui().lblTimer->isVisible());

    // Nothing of the cancel stays behind: a big result later read to its
    // end, by Ctrl+End, by the record count and by an export, reads every row.
    const int rows = 200000;
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(execute(QStringLiteral("select g from generate_series(1, %1) g").arg(rows)));
        ASSERT_LT(probe().query()->fetchedCount(), rows);
        if (way == 0) {
            ui().gd_dados->setFocus();
            QTest::keyClick(ui().gd_dados, Qt::Key_End, Qt::ControlModifier);
            pump();
            EXPECT_EQ(probe().query()->currentRow(), rows - 1);
        } else if (way == 1) {
            EXPECT_EQ(probe().query()->RecordCount(), rows);
        } else {
            QTemporaryDir folder;
            const QString file = QDir(folder.path()).filePath(QStringLiteral("todas.sql"));
            QComboBox& combo = *ui().cmbTableType;
            combo.setCurrentIndex(combo.findData(QStringLiteral("ttScript")));
            dlg().choose(file);
            runCommand([this] { main().btExportClick(); });
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll().count('\n'), rows + 1) << "the title and every row";
        }
        ASSERT_EQ(probe().query()->fetchedCount(), rows);
        EXPECT_EQ(probe().query()->text(rows - 1, 0), QString::number(rows));
        EXPECT_TRUE(dlg().messages().isEmpty()) << dlg().messages().join('|').toStdString();
    }
}

// The cancel button does what Esc does; a cancelled SELECT inside the
// transaction goes back to its savepoint, and clicks and keys made during
// the wait (the padlock, F7, a new tab) are dropped, so nothing commits.
TEST_F(ResponsiveDb, InputDuringAWaitIsDroppedAndTheTransactionStaysOpenAndUsable) {
    connectDirect();
    ASSERT_TRUE(execute(QStringLiteral("insert into %1 values (4, 'quatro', 4)").arg(table)));
    ASSERT_TRUE(padlock()->isChecked());
    ASSERT_TRUE(ui().DBGeral->InTransaction());
    const int tabs = ui().Pages->count();
    DuringWait user(
        wait(), [] { return true; },
        [&] {
            QTest::mouseClick(padlock(), Qt::LeftButton);
            QTest::keyClick(main().currentEditor(), Qt::Key_F7);
            QTest::keyClick(main().currentEditor(), Qt::Key_N, Qt::ControlModifier);
            QTest::keyClicks(main().currentEditor(), QStringLiteral("xyz"));
            QTest::mouseClick(wait().cancelButton(), Qt::LeftButton);
        });
    EXPECT_FALSE(execute(QStringLiteral("select pg_sleep(30)")));
    ASSERT_TRUE(user.done());
    EXPECT_TRUE(cancelledMessage()) << errorsShown().join(QLatin1Char('|')).toStdString();
    pump(100);
    EXPECT_TRUE(padlock()->isChecked());
    EXPECT_TRUE(ui().DBGeral->InTransaction());
    EXPECT_EQ(ui().Pages->count(), tabs);
    EXPECT_EQ(main().currentEditor()->text(), "select pg_sleep(30)");
    EXPECT_EQ(onServer(QStringLiteral("select count(*) from %1").arg(table)), "3")
        << "nothing was committed";

    // Inside the transaction its own row is still there.
    dlg().clear();
    ASSERT_TRUE(execute(QStringLiteral("select nome from %1 where id = 4").arg(table)));
    EXPECT_EQ(probe().query()->text(0, 0), "quatro");
    ASSERT_TRUE(runCommand([this] { main().btRollbackClick(); }));
    EXPECT_FALSE(ui().DBGeral->InTransaction());
    EXPECT_EQ(onServer(QStringLiteral("select count(*) from %1").arg(table)), "3");
}

TEST_F(ResponsiveDb, APostIntoALockedRowWaitsAliveAndEscLeavesTheRowUnchanged) {
    connectDirect();
    frmlogin->setDatabaseKind(1);
    liveButton()->setChecked(true);
    ASSERT_TRUE(execute(QStringLiteral("select id, nome, valor from %1 order by id").arg(table)));
    ASSERT_TRUE(probe().query()->CanModify());
    // A second session holds the row.
    onServer(QStringLiteral("BEGIN"));
    onServer(QStringLiteral("select id from %1 where id = 1 for update").arg(table));

    const QModelIndex at = model().index(0, 1);
    ui().gd_dados->setFocus();
    ui().gd_dados->setCurrentIndex(at);
    ui().gd_dados->edit(at);
    auto* editor = qobject_cast<QLineEdit*>(ui().gd_dados->indexWidget(at));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("travado"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(probe().query()->State(), dsEdit);

    PaintCounter paints(ui().lblTimer);
    Seen seen;
    DuringWait user(wait(), timerMoved(ui(), wait(), paints, seen),
                    [&] { QTest::keyClick(ui().gd_dados, Qt::Key_Escape); });
    QTest::mouseClick(ui().DBNavigator1->button(DBNavigator::nbPost), Qt::LeftButton);
    ASSERT_TRUE(user.done());
    EXPECT_TRUE(seen.timerChanged);
    EXPECT_TRUE(cancelledMessage()) << errorsShown().join(QLatin1Char('|')).toStdString();
    // The record keeps its edit; the Esc went to the server, not to the grid.
    EXPECT_EQ(probe().query()->State(), dsEdit);
    onServer(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(onServer(QStringLiteral("select nome from %1 where id = 1").arg(table)), "abc");

    // The transaction is still usable: the edit now posts and commits.
    dlg().clear();
    QTest::mouseClick(ui().DBNavigator1->button(DBNavigator::nbPost), Qt::LeftButton);
    EXPECT_TRUE(errorsShown().isEmpty()) << errorsShown().join(QLatin1Char('|')).toStdString();
    QTest::mouseClick(padlock(), Qt::LeftButton);
    EXPECT_EQ(onServer(QStringLiteral("select nome from %1 where id = 1").arg(table)), "travado");
}

// Closing the window while it waits asks first; Yes cancels the statement
// and the window stays (it may be closed once the wait is over).
TEST_F(ResponsiveDb, ClosingDuringAWaitAsksToCancelTheStatement) {
    connectDirect();
    dlg().answer(mrYes);
    bool closed = true;
    DuringWait user(
        wait(), [] { return true; }, [&] { closed = main().close(); });
    EXPECT_FALSE(execute(QStringLiteral("select pg_sleep(30)")));
    ASSERT_TRUE(user.done());
    EXPECT_FALSE(closed);
    EXPECT_TRUE(main().isVisible());
    const auto asked = dlg().askedOf(QStringLiteral("messageDlg"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, "Há um comando em execução no servidor.\nDeseja cancelá-lo?");
    EXPECT_TRUE(cancelledMessage()) << errorsShown().join(QLatin1Char('|')).toStdString();
}

// A server host that stops answering (its postmaster stopped) holds the
// cancel request, never the window: it goes on painting, the button shows the
// cancel under way, and closing offers to quit; once the host answers again
// the statement stops.
TEST_F(ResponsiveDb, EscWhileTheServerHostStopsAnsweringKeepsTheWindowAlive) {
    QFile pidFile(qEnvironmentVariable("VANTELO_PG_DIR") + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "the test server's postmaster is not known";
    const pid_t postmaster = pid_t(pidFile.readLine().trimmed().toInt());
    ASSERT_GT(postmaster, 0);
    // The host answers again after a while whatever happens, so a window
    // frozen inside the cancel thaws and the test reports it (the checks
    // below look at states, so this bound only ends a broken run).
    std::atomic<bool> stopped = false;
    const auto resume = [&] {
        if (stopped.exchange(false))
            ::kill(postmaster, SIGCONT);
    };
    std::atomic<bool> finished = false;
    std::thread watchdog([&] {
        int stoppedFor = 0;
        while (!finished) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stoppedFor = stopped ? stoppedFor + 100 : 0;
            if (stoppedFor >= 30000)
                resume();
        }
    });
    connectDirect();
    PaintCounter paints(ui().lblTimer);
    bool escReturnedWhileStopped = false;
    int paintsAtEsc = 0, paintsLater = 0;
    QString buttonText, timerAtEsc, timerLater;
    bool buttonEnabled = true, closed = true;
    dlg().answer(mrNo);
    std::unique_ptr<ActWhen> later;
    DuringWait user(
        wait(), [] { return true; },
        [&] {
            ASSERT_EQ(::kill(postmaster, SIGSTOP), 0);
            stopped = true;
            QTest::keyClick(main().currentEditor(), Qt::Key_Escape);
            // A window frozen inside the cancel returns only once the host
            // answers again.
            escReturnedWhileStopped = stopped;
            paintsAtEsc = paints.count;
            timerAtEsc = ui().lblTimer->text();
            // Once the label's seconds have moved on and the window painted.
            later = std::make_unique<ActWhen>(
                [&] { return ui().lblTimer->text() != timerAtEsc && paints.count > paintsAtEsc; },
                [&] {
                    paintsLater = paints.count;
                    timerLater = ui().lblTimer->text();
                    buttonText = wait().cancelButton()->text();
                    buttonEnabled = wait().cancelButton()->isEnabled();
                    closed = main().close();
                    resume();
                });
        });
    EXPECT_FALSE(execute(QStringLiteral("select pg_sleep(30)")));
    resume();
    finished = true;
    watchdog.join();
    ASSERT_TRUE(user.done());
    ASSERT_TRUE(later && later->done()) << "the window stayed frozen after Esc";
    EXPECT_TRUE(escReturnedWhileStopped) << "Esc waited for the stopped host";
    EXPECT_NE(timerLater, timerAtEsc) << "the clock went on after Esc";
    EXPECT_GT(paintsLater, paintsAtEsc) << "the window painted after Esc";
    EXPECT_EQ(buttonText, QStringLiteral("Cancelando..."));
    EXPECT_FALSE(buttonEnabled);
    EXPECT_FALSE(closed);
    const auto asked = dlg().askedOf(QStringLiteral("messageDlg"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, "O servidor ainda não atendeu ao pedido de cancelamento.\nDeseja "
                             "encerrar o programa e abandonar a conexão?");
    EXPECT_TRUE(cancelledMessage()) << errorsShown().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(wait().cancelButton()->text(), QStringLiteral("Cancelar"));
    EXPECT_TRUE(wait().cancelButton()->isEnabled());
}

// The grid's last record on a big result reads all rows with the count shown.
TEST_F(ResponsiveDb, LastRecordOfABigResultShowsTheRowsReadAndEscStopsIt) {
    connectDirect();
    ASSERT_TRUE(execute(QStringLiteral("select g, repeat('x', 50) from "
                                       "generate_series(1, 3000000) g")));
    QString progress;
    DuringWait user(
        wait(),
        [&] {
            auto* label = ui().StatusBar1->findChild<QLabel*>(QStringLiteral("fetchProgress"));
            if (label && label->isVisible())
                progress = label->text();
            return !progress.isEmpty();
        },
        [&] { QTest::keyClick(ui().gd_dados, Qt::Key_Escape); });
    EXPECT_FALSE(runCommand([this] { probe().query()->Last(); })) << "stopped, silently";
    EXPECT_TRUE(user.done());
    EXPECT_TRUE(dlg().asked().isEmpty());
    EXPECT_TRUE(progress.startsWith(QStringLiteral("Lendo registros: "))) << progress.toStdString();
    EXPECT_LT(probe().query()->fetchedCount(), 3000000) << "Esc stopped the read before its end";
    // What was read stays, and the rest can still be read.
    EXPECT_GT(probe().query()->fetchedCount(), 100);
    EXPECT_TRUE(probe().query()->canFetchMore());
    EXPECT_TRUE(runCommand([this] { probe().query()->Last(); }));
    EXPECT_EQ(probe().query()->fetchedCount(), 3000000);
    EXPECT_EQ(probe().query()->text(2999999, 0), "3000000");
}

// The same cancel through ODBC (psqlODBC) on the test server.
TEST_F(ResponsiveDb, OdbcStatementIsCancelledWithEsc) {
    useAliases(QStringLiteral("[PGODBC]\nDRIVER=ODBC\nODBC DRIVER=PostgreSQL Unicode\n"
                              "ODBC OPTIONS=Server=%1;Port=%2;Database=%3\n")
                   .arg(pg.host)
                   .arg(pg.port)
                   .arg(pg.database));
    ui().DBGeral->setLogin(LoginParams::forAlias(QStringLiteral("PGODBC"), pg.user, pg.password));
    ui().DBGeral->setConnected(true);
    PaintCounter paints(ui().lblTimer);
    Seen seen;
    DuringWait user(wait(), timerMoved(ui(), wait(), paints, seen),
                    [&] { QTest::keyClick(main().currentEditor(), Qt::Key_Escape); });
    EXPECT_FALSE(execute(QStringLiteral("select pg_sleep(30)")));
    ASSERT_TRUE(user.done());
    ASSERT_EQ(errorsShown().size(), 1);
    EXPECT_TRUE(errorsShown()[0].contains(QStringLiteral("cancel"), Qt::CaseInsensitive))
        << errorsShown()[0].toStdString();
    dlg().clear();
    ASSERT_TRUE(execute(QStringLiteral("select 42 as n")));
    EXPECT_EQ(probe().query()->text(0, 0), "42");
}

// SQLite: a long recursive query is interrupted.
class ResponsiveSqlite : public MainWindowFixture {};

TEST_F(ResponsiveSqlite, ALongRecursiveQueryIsInterruptedWithEsc) {
    const QString path = QDir(exeDir()).filePath(QStringLiteral("longa.db"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "create table t (x integer)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    useAliases(QStringLiteral("[LONGA]\nDRIVER=SQLITE\nPATH=%1\n").arg(path));
    startWith({});
    ui().DBGeral->setLogin(
        LoginParams::forAlias(QStringLiteral("LONGA"), QStringLiteral("eu"), QString()));
    ui().DBGeral->setConnected(true);
    PaintCounter paints(ui().lblTimer);
    Seen seen;
    DuringWait user(probe().windowWait(), timerMoved(ui(), probe().windowWait(), paints, seen),
                    [&] { QTest::keyClick(main().currentEditor(), Qt::Key_Escape); });
    main().currentEditor()->setText(
        QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c "
                       "where x < 2000000000) select count(*) from c"));
    EXPECT_FALSE(runCommand([this] { main().btExecClick(); }));
    ASSERT_TRUE(user.done());
    EXPECT_TRUE(seen.timerChanged);
    const auto errors = dlg().askedOf(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].text.contains(QStringLiteral("interrupted")))
        << errors[0].text.toStdString();
    dlg().clear();
    main().currentEditor()->setText(QStringLiteral("select 7"));
    ASSERT_TRUE(runCommand([this] { main().btExecClick(); }));
    EXPECT_EQ(probe().query()->text(0, 0), "7");
}
