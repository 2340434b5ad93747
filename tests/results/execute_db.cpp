// The execute command against the real PostgreSQL: what is a SELECT, what
// the server receives, the read-only retry, statements in a transaction, the
// timer label, the export controls and the structure list.
#include "resultsfixture.h"

#include "connection/aliascombo.h"
#include "connection/transactions.h"
#include "widgets/clickablelabel.h"
#include "widgets/upperlineedit.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

namespace {
// Matches only a whole HH:MM:SS label such as 00:00:02; the anchors reject a label with any other
// text around the time, and each field must have exactly two digits.
const QRegularExpression timeText(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
}

// The leading and trailing blanks, carriage returns and tabs are stripped before sending, so
// timesReceived gets the bare text and must find it exactly once in the server log.
TEST_F(ResultsDb, SelectWithLeadingBlanksOpensAResultAndFillsEverything) {
    connectDirect();
    // Starting on the structure page lets the later check prove that a successful SELECT switches
    // the notebook to the data page.
    ui().Dados->setCurrentWidget(ui().pgStru);
    const QString sql = QStringLiteral("select id, nome, valor from %1 order by id").arg(table);
    ASSERT_TRUE(execute(QStringLiteral("  \r\n\t ") + sql + QStringLiteral(" \r\n")));

    EXPECT_EQ(timesReceived(sql), 1) << logged().toStdString();
    EXPECT_TRUE(probe().query()->Active());
    // The fixture table holds three rows here, and row 1 of column nome is the second row in id
    // order.
    EXPECT_EQ(model().rowCount(), 3);
    EXPECT_EQ(model().headerData(1, Qt::Horizontal).toString(), "nome");
    EXPECT_EQ(model().data(model().index(1, 1)).toString(), "Beta");
    // Numbers to the right, text to the left.
    EXPECT_TRUE(model().data(model().index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
    EXPECT_TRUE(model().data(model().index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignLeft);
    EXPECT_TRUE(exportEnabled());
    EXPECT_TRUE(ui().lblTimer->isVisible());
    EXPECT_TRUE(timeText.match(ui().lblTimer->text()).hasMatch())
        << ui().lblTimer->text().toStdString();
    EXPECT_EQ(ui().Dados->currentWidget(), ui().pgDados);
    // The structure list repeats the result's columns in their order, with the field type names in
    // its second column and the sizes in its third; nome carries a size of 20.
    EXPECT_EQ(structureColumn(0), QStringList({"id", "nome", "valor"}));
    EXPECT_EQ(structureColumn(1), QStringList({"ftInteger", "ftString", "ftBCD"}));
    EXPECT_EQ(structureColumn(2)[1], "20");
    // A read-only SELECT presses nothing.
    EXPECT_FALSE(padlock()->isChecked());
    EXPECT_FALSE(ui().DBGeral->InTransaction());
    EXPECT_FALSE(ui().lbRequest->isVisible());
    // The dialog stub recorded no question, so a read-only open needed no confirmation.
    EXPECT_TRUE(dlg().asked().isEmpty());
}

// The text begins with the letters of select, so the command treats it as a SELECT. The server
// refuses it once, the error reaches the user in exactly one message, and no transaction starts,
// unlike a statement.
TEST_F(ResultsDb, SelectedRowsIsASelectAndAFailingSelectRunsOnceThenShowsTheMessage) {
    connectDirect();
    const QString sql = QStringLiteral("selected_rows from %1").arg(table);
    EXPECT_FALSE(execute(sql));
    EXPECT_EQ(timesRefused(sql), 1) << logged().toStdString();
    ASSERT_EQ(errorsShown().size(), 1);
    EXPECT_TRUE(
        errorsShown()[0].contains(QStringLiteral("syntax error at or near \"selected_rows\"")))
        << errorsShown()[0].toStdString();
    EXPECT_EQ(dlg().messages().size(), 1);
    // A failure hides the timer label and leaves the export controls disabled.
    EXPECT_FALSE(ui().lblTimer->isVisible());
    EXPECT_FALSE(padlock()->isChecked()) << "a SELECT presses no transaction";
    EXPECT_FALSE(ui().DBGeral->InTransaction());
    EXPECT_TRUE(exportDisabled());
}

// A SELECT that fails while it runs may already have done something on the
// server (here: advanced a sequence); it is never run a second time, live
// or not, through libpq or ODBC. Only a text that cannot be live reopens.
TEST_F(ResultsDb, ASelectThatFailsWhileRunningRunsOnceOnEveryDriver) {
    // Each nextval on this sequence raises it by one, so its value counts how many times a
    // statement calling it really ran on the server.
    const QString seq = table + QStringLiteral("_sq");
    onServer(QStringLiteral("CREATE SEQUENCE %1; GRANT ALL ON %1 TO \"%2\"").arg(seq, pg.user));
    // Reading the counter calls nextval itself, which adds one more to every reading; the checks
    // below subtract that one.
    const auto calls = [&] { return onServer(QStringLiteral("SELECT nextval('%1')").arg(seq)); };
    useEveryDriver();
    struct Case {
        const char* alias;
        bool live;
        // The %1 inside this text is replaced by the sequence name before it joins the statement,
        // which gives a computed column that a live open must refuse.
        const char* columns; // a computed column cannot be live
    } cases[] = {{"PGTESTE", false, "id, nome"},
                 {"PGTESTE", true, "id, nome"},
                 {"PGTESTE", true, "nextval('%1') AS n"},
                 {"PGODBC", false, "id, nome"},
                 {"PGODBC", true, "id, nome"}};
    // Baseline for the first case; each case moves it forward to its own reading.
    long long last = calls().toLongLong();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.alias) + (c.live ? " live " : " ") + c.columns);
        // Each case reconnects with its own alias and sets the live button before running, so no
        // state from the previous case carries over.
        closeMainConnection();
        ui().DBGeral->setLogin(
            LoginParams::forAlias(QString::fromLatin1(c.alias), pg.user, pg.password));
        ui().DBGeral->setConnected(true);
        frmlogin->setDatabaseKind(1);
        liveButton()->setChecked(c.live);
        dlg().clear();
        // The row with id = 1 makes 1 / (id - 1) divide by zero, so the statement fails on the
        // server while it runs, and the nextval term lets the counter show how often it ran.
        const QString sql =
            QStringLiteral(
                "select %1 from %2 where id = 1 and nextval('%3') > 0 and 1 / (id - 1) = 0")
                .arg(QString::fromLatin1(c.columns).replace(QStringLiteral("%1"), seq), table, seq);
        EXPECT_FALSE(execute(sql));
        ASSERT_EQ(errorsShown().size(), 1);
        EXPECT_TRUE(errorsShown()[0].contains(QStringLiteral("division by zero")))
            << errorsShown()[0].toStdString();
        const long long now = calls().toLongLong();
        // Worked example: the last reading is 10, one run of the statement raises the sequence to
        // 11, and this reading returns 12; 12 - 10 - 1 = 1. A second run would give 2.
        EXPECT_EQ(now - last - 1, 1) << "the statement ran that many times";
        last = now;
        // After each failed case the timer is hidden, and no transaction or pressed padlock is
        // left over from a live attempt.
        EXPECT_FALSE(ui().lblTimer->isVisible());
        EXPECT_FALSE(ui().DBGeral->InTransaction());
        EXPECT_FALSE(padlock()->isChecked());
    }
    // A text that cannot be live still opens read-only, once.
    closeMainConnection();
    connectDirect();
    liveButton()->setChecked(true);
    ASSERT_TRUE(
        execute(QStringLiteral("select nextval('%1') AS n, count(*) from %2").arg(seq, table)));
    EXPECT_EQ(calls().toLongLong() - last - 1, 1);
    EXPECT_FALSE(probe().query()->CanModify());
    closeMainConnection();
    onServer(QStringLiteral("DROP SEQUENCE %1").arg(seq));
}

// Each case gives the database kind, whether live is requested, the typed text and the exact text
// the server must receive. Live with kind 0 upper-cases, kind 1 lower-cases and kind 2 only trims,
// in each case outside quotes, since 'abc' and $$Beta$$ keep their letters. Without live the text
// is only trimmed, as the leading blank and the trailing CR LF show.
TEST_F(ResultsDb, LiveQueriesAreFoldedByKindAndOthersSentAsTrimmed) {
    connectDirect();
    const QString upper = table.toUpper();
    struct Case {
        int kind;
        bool live;
        QString typed;
        QString sent;
    } cases[] = {
        {0, true, QStringLiteral("select nome from %1 where nome = 'abc'").arg(table),
         QStringLiteral("SELECT NOME FROM %1 WHERE NOME = 'abc'").arg(upper)},
        {1, true, QStringLiteral("SELECT NOME FROM %1 WHERE NOME = 'abc'").arg(upper),
         QStringLiteral("select nome from %1 where nome = 'abc'").arg(table)},
        // Quoted text keeps its letters, or other rows would show, editable.
        {1, true, QStringLiteral("SELECT NOME FROM %1 WHERE NOME = $$Beta$$").arg(upper),
         QStringLiteral("select nome from %1 where nome = $$Beta$$").arg(table)},
        {2, true, QStringLiteral("SELECT Nome FROM %1 WHERE nome = 'abc' ").arg(upper),
         QStringLiteral("SELECT Nome FROM %1 WHERE nome = 'abc'").arg(upper)},
        {0, false, QStringLiteral(" select Nome from %1 where nome = 'abc'").arg(table),
         QStringLiteral("select Nome from %1 where nome = 'abc'").arg(table)},
        {1, false, QStringLiteral("SELECT NOME FROM %1 WHERE NOME = 'abc'\r\n").arg(upper),
         QStringLiteral("SELECT NOME FROM %1 WHERE NOME = 'abc'").arg(upper)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        frmlogin->setDatabaseKind(c.kind);
        liveButton()->setChecked(c.live);
        // Marking the log per case matters: the text sent in the first case is also the one sent
        // in the last, so without the mark the last count would be 2.
        markLog();
        ASSERT_TRUE(execute(c.typed));
        EXPECT_EQ(timesReceived(c.sent), 1) << logged().toStdString();
        // The query keeps the folded text as its SQL, not the typed one.
        EXPECT_EQ(probe().query()->SQL(), c.sent);
        EXPECT_EQ(model().rowCount(), 1);
        // Opened live: the notice shows and the padlock closed.
        EXPECT_EQ(probe().query()->CanModify(), c.live);
        EXPECT_EQ(ui().lbRequest->isVisible(), c.live);
        EXPECT_EQ(padlock()->isChecked(), c.live);
        // Rolling back after each case ends the transaction that a live open started, so the next
        // case begins without one.
        runCommand([this] { main().btRollbackClick(); });
    }
    EXPECT_TRUE(dlg().asked().isEmpty());
}

// An aggregate cannot open live. The open falls back to read-only with RequestLive cleared, asks
// nothing, starts no transaction and shows no live notice, yet it fills the grid, the timer and
// the export controls as a plain SELECT does.
TEST_F(ResultsDb, RefusedLiveOpenReopensReadOnlyWithoutMessageOrTransaction) {
    connectDirect();
    frmlogin->setDatabaseKind(1);
    liveButton()->setChecked(true);
    ASSERT_TRUE(execute(QStringLiteral("select count(*), max(nome) from %1").arg(table)));
    EXPECT_TRUE(dlg().asked().isEmpty());
    EXPECT_TRUE(probe().query()->Active());
    EXPECT_FALSE(probe().query()->CanModify());
    EXPECT_FALSE(probe().query()->RequestLive());
    // count(*) over the three fixture rows.
    EXPECT_EQ(model().data(model().index(0, 0)).toString(), "3");
    EXPECT_FALSE(ui().lbRequest->isVisible());
    EXPECT_FALSE(padlock()->isChecked());
    EXPECT_FALSE(ui().DBGeral->InTransaction());
    EXPECT_TRUE(exportEnabled());
    EXPECT_TRUE(ui().lblTimer->isVisible());
    // The grid cell carries no editable flag once the open has fallen back.
    EXPECT_FALSE(model().flags(model().index(0, 0)) & Qt::ItemIsEditable);
}

// A live open starts its transaction before the rows are read, so it reads
// only the first screen, as a read-only open does; a column the server
// computes is refused before anything runs, without a transaction.
TEST_F(ResultsDb, LiveOpenStartsItsTransactionFirstAndReadsOnlyTheFirstScreen) {
    // A table with a primary key and 5000 rows, far more than one screen holds.
    const QString big = table + QStringLiteral("_big");
    onServer(QStringLiteral("CREATE TABLE %1 AS SELECT g AS id, 'n' || g AS nome FROM "
                            "generate_series(1, 5000) g; ALTER TABLE %1 ADD PRIMARY KEY (id); "
                            "GRANT ALL ON %1 TO \"%2\"")
                 .arg(big, pg.user));
    connectDirect();
    frmlogin->setDatabaseKind(1);
    liveButton()->setChecked(true);
    markLog();
    const QString sql = QStringLiteral("select id, nome from %1 order by id").arg(big);
    ASSERT_TRUE(execute(sql));
    Query& q = *probe().query();
    EXPECT_TRUE(q.CanModify());
    EXPECT_TRUE(padlock()->isChecked());
    EXPECT_TRUE(ui().DBGeral->InTransaction());
    // At most 100 rows were read at open and more remain, so starting the transaction did not pull
    // in the whole table.
    EXPECT_LE(q.fetchedCount(), 100);
    EXPECT_TRUE(q.canFetchMore());
    const QString log = logged();
    // Positions in the server log: BEGIN must appear, with the SELECT text after it, which proves
    // the transaction started before the rows were read.
    const qsizetype begin = log.indexOf(QLatin1String("statement: BEGIN"));
    const qsizetype select = log.indexOf(QLatin1String(": ") + sql);
    EXPECT_GE(begin, 0) << log.toStdString();
    EXPECT_GT(select, begin) << log.toStdString();
    // The rows read inside the transaction: an edit goes to it, the rest follows.
    q.Edit();
    q.Fields(1)->setAsString(QStringLiteral("novo"));
    q.Post();
    // Moving to the last record reads the remaining rows through the same transaction, reaching
    // all 5000.
    q.Last();
    EXPECT_EQ(q.fetchedCount(), 5000);
    // Another server session still sees the old value n1, because the edit was posted inside the
    // open transaction.
    EXPECT_EQ(onServer(QStringLiteral("SELECT nome FROM %1 WHERE id = 1").arg(big)), "n1")
        << "not committed yet";
    // Rollback discards the edit and closes the transaction.
    runCommand([this] { main().btRollbackClick(); });
    EXPECT_FALSE(ui().DBGeral->InTransaction());

    liveButton()->setChecked(true);
    // current_date is a column the server computes, so the live request is refused before the
    // statement runs, and no transaction begins.
    ASSERT_TRUE(execute(QStringLiteral("select current_date from %1").arg(big)));
    EXPECT_FALSE(q.CanModify());
    EXPECT_FALSE(ui().DBGeral->InTransaction());
    EXPECT_FALSE(padlock()->isChecked());
    EXPECT_TRUE(dlg().asked().isEmpty());

    // A live open that fits but fails on the server: the transaction started
    // for it goes again, and the failure is shown without a second run.
    liveButton()->setChecked(true);
    // id / (id - id) divides by zero on every row, so the live open fails on the server after its
    // transaction began.
    EXPECT_FALSE(
        execute(QStringLiteral("select id, nome from %1 where id / (id - id) = 1").arg(big)));
    EXPECT_FALSE(ui().DBGeral->InTransaction());
    EXPECT_FALSE(padlock()->isChecked());
    // A plain count afterwards still runs on the same connection and sees all 5000 rows.
    ASSERT_TRUE(execute(QStringLiteral("select count(*) from %1").arg(big)));
    EXPECT_EQ(q.Fields(0)->AsString(), QStringLiteral("5000"));
    closeMainConnection();
    onServer(QStringLiteral("DROP TABLE %1").arg(big));
}

// The sort reorders the structure names from the result's nome, id to id, nome. The UPDATE must
// then leave that list and its types untouched, even though it closes the query and empties the
// grid.
TEST_F(ResultsDb, UpdatePressesTheTransactionAndLeavesTheStructureList) {
    connectDirect();
    ASSERT_TRUE(execute(QStringLiteral("select nome, id from %1").arg(table)));
    runCommand([this] { main().btOrdenaClick(); });
    const QStringList names = structureColumn(0), types = structureColumn(1);
    EXPECT_EQ(names, QStringList({"id", "nome"}));
    ASSERT_TRUE(exportEnabled());

    ASSERT_TRUE(execute(QStringLiteral("update %1 set nome = 'x' where id = 1").arg(table)));
    EXPECT_TRUE(padlock()->isChecked());
    EXPECT_EQ(padlock()->property("imageIndex").toInt(), 2);
    EXPECT_TRUE(ui().DBGeral->InTransaction());
    EXPECT_TRUE(exportDisabled());
    EXPECT_FALSE(probe().query()->Active());
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_EQ(structureColumn(0), names);
    EXPECT_EQ(structureColumn(1), types);
    EXPECT_EQ(ui().Dados->currentWidget(), ui().pgDados);
    // Another session reads the old value until the padlock click commits; after the click the new
    // value is visible.
    EXPECT_EQ(onServer(QStringLiteral("select nome from %1 where id = 1").arg(table)), "abc");
    QTest::mouseClick(padlock(), Qt::LeftButton); // commit
    EXPECT_EQ(onServer(QStringLiteral("select nome from %1 where id = 1").arg(table)), "x");

    // A SELECT without rows leaves the export controls disabled.
    ASSERT_TRUE(execute(QStringLiteral("select * from %1 where id < 0").arg(table)));
    EXPECT_TRUE(exportDisabled());
    // An empty SELECT still refills the structure list, here with all three columns of select *.
    EXPECT_EQ(structureColumn(0), QStringList({"id", "nome", "valor"}));
}

// The failing UPDATE shows one error, which ends in a full stop, and leaves the export controls as
// select 1 left them.
TEST_F(ResultsDb, FailingStatementHidesTheTimerAndTheNextSuccessShowsIt) {
    connectDirect();
    ASSERT_TRUE(execute(QStringLiteral("select 1")));
    ASSERT_TRUE(ui().lblTimer->isVisible());

    EXPECT_FALSE(execute(QStringLiteral("update nao_existe_%1 set a = 1").arg(table)));
    EXPECT_FALSE(ui().lblTimer->isVisible());
    ASSERT_EQ(errorsShown().size(), 1);
    EXPECT_TRUE(errorsShown()[0].contains(
        QStringLiteral("relation \"nao_existe_%1\" does not exist").arg(table)))
        << errorsShown()[0].toStdString();
    EXPECT_TRUE(errorsShown()[0].endsWith(QLatin1Char('.')));
    EXPECT_TRUE(ui().DBGeral->InTransaction()) << "the transaction stays open";
    EXPECT_TRUE(exportEnabled()) << "a failed statement changes the export controls no more";

    // Rollback ends the open transaction before the timed run.
    runCommand([this] { main().btRollbackClick(); });
    int readings = 0;
    const QDateTime start = QDateTime::currentDateTime();
    // The stub clock returns start, then start + 2 s, start + 4 s and so on, counting each
    // reading. One run reads it twice, at 0 and 2 seconds, so the label shows 00:00:02 and
    // readings ends at 2.
    probe().executeCommand().setClock([&] { return start.addSecs(2 * readings++); });
    ASSERT_TRUE(execute(QStringLiteral("select 1")));
    EXPECT_TRUE(ui().lblTimer->isVisible());
    EXPECT_EQ(ui().lblTimer->text(), "00:00:02");
    EXPECT_EQ(readings, 2);
}

// A blank text must send nothing on this connection, leave the timer label as it was and keep the
// sorted structure list, yet still switch to the data page.
TEST_F(ResultsDb, BlankEditorRunsNothingButRefillsTheStructureAndShowsTheData) {
    connectDirect();
    // Other tests share the server log: count only this connection's lines.
    probe().query()->setSQL(QStringLiteral("select pg_backend_pid()"));
    probe().query()->Open();
    // pg_backend_pid returns this session's process id. Log lines that contain it in brackets are
    // this connection's own, so the count ignores other tests' traffic.
    const QString mine = QStringLiteral("[%1]").arg(probe().query()->text(0, 0));
    ASSERT_TRUE(execute(QStringLiteral("select id, nome from %1").arg(table)));
    runCommand([this] { main().btOrdenaClick(); });
    ui().Dados->setCurrentWidget(ui().pgStru);
    // A marker text that survives only if the blank run leaves the timer untouched.
    ui().lblTimer->setText(QStringLiteral("antes"));
    auto ownLines = [&] { return logged().count(mine); };
    const qsizetype before = ownLines();
    ASSERT_TRUE(execute(QStringLiteral(" \r\n\t ")));
    EXPECT_EQ(ownLines(), before);
    EXPECT_EQ(ui().lblTimer->text(), "antes");
    EXPECT_EQ(structureColumn(0), QStringList({"id", "nome"}));
    EXPECT_EQ(ui().Dados->currentWidget(), ui().pgDados);
}

TEST_F(ResultsDb, CancelledLoginGoesOnAndTheEngineConnectsWithWhatItHolds) {
    setParams(); // a previous login left these; the connection is closed
    // The login dialog is rejected. The command still goes on, the engine connects with the
    // parameters already set, and the exec dialog is asked exactly once.
    dlg().run([](QDialog&) { return int(QDialog::Rejected); });
    ASSERT_TRUE(execute(QStringLiteral("select nome from %1 order by id").arg(table)));
    EXPECT_EQ(dlg().askedOf(QStringLiteral("exec")).size(), 1);
    EXPECT_TRUE(ui().DBGeral->Connected());
    EXPECT_EQ(model().rowCount(), 3);
}

TEST_F(ResultsDb, FailedLoginEndsTheCommandSilently) {
    const QString sql = QStringLiteral("select nome from %1").arg(table);
    // The stub fills the login dialog with the pgteste server, the test user and a wrong password,
    // presses OK and returns whatever result the dialog ends with.
    dlg().run([this](QDialog& d) {
        auto& l = static_cast<Tfrmlogin&>(d);
        l.show();
        l.setDatabaseKind(1);
        l.DBServidorPostgreSQL->setText(QStringLiteral("pgteste"));
        l.edtusuario->setText(pg.user);
        l.edtsenha->setText(QStringLiteral("errada-123"));
        l.btnOK->click();
        return d.result();
    });
    // The failed connection ends the command: one message with the connection-error prefix,
    // nothing in the error list, nothing sent to the server, the timer hidden and the query
    // closed.
    EXPECT_FALSE(execute(sql));
    ASSERT_EQ(dlg().messages().size(), 1);
    EXPECT_TRUE(
        dlg().messages()[0].startsWith(QStringLiteral("Não foi possível Fazer a Conexão. Erro: ")));
    EXPECT_TRUE(errorsShown().isEmpty());
    EXPECT_EQ(timesReceived(sql), 0);
    EXPECT_FALSE(ui().lblTimer->isVisible());
    EXPECT_FALSE(probe().query()->Active());
}

// Quoted aliases keep their case. The sort compares names ordinally, upper case before lower,
// giving Codigo, ID, nome. The types and sizes move with their names, and the clipboard copy
// writes each name followed by CR LF.
TEST_F(ResultsDb, StructureListSortsCopiesAndIsRefilledInTheResultsOrder) {
    connectDirect();
    const QString sql =
        QStringLiteral("select id as \"ID\", nome, id * 10 as \"Codigo\" from %1").arg(table);
    ASSERT_TRUE(execute(sql));
    EXPECT_EQ(structureColumn(0), QStringList({"ID", "nome", "Codigo"}));
    runCommand([this] { main().btOrdenaClick(); });
    EXPECT_EQ(structureColumn(0), QStringList({"Codigo", "ID", "nome"}));
    EXPECT_EQ(structureColumn(1), QStringList({"ftInteger", "ftInteger", "ftString"}));
    EXPECT_EQ(structureColumn(2), QStringList({"0", "0", "20"}));
    runCommand([this] { main().btClipboardClick(); });
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Codigo\r\nID\r\nnome\r\n");
    // A new execution shows the result's own order again, and a narrower result fewer rows.
    ASSERT_TRUE(execute(sql));
    EXPECT_EQ(structureColumn(0), QStringList({"ID", "nome", "Codigo"}));
    ASSERT_TRUE(execute(QStringLiteral("select nome from %1").arg(table)));
    EXPECT_EQ(structureColumn(0), QStringList({"nome"}));
}
