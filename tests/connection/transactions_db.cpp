// The login against the real PostgreSQL, and the transaction commands on the
// main connection.
#include "app/windowrefs.h"
#include "connection/aliascombo.h"
#include "connection/tfrmlogin.h"
#include "connection/transactions.h"
#include "engine/database.h"
#include "engine/query.h"
#include "platform/gui/commandrunner.h"
#include "support/pgmainwindowfixture.h"
#include "support/qtprinters.h"
#include "widgets/clickablelabel.h"
#include "widgets/sqleditor.h"
#include "widgets/statuspanelbar.h"
#include "widgets/upperlineedit.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Key presses carrying each character, accented ones included (QTest's own
// key clicks know only ASCII).
void typeLetters(QWidget* w, const QString& text) {
    // Each character goes out as its own press and release with key code 0, so a receiver that
    // reads the event's text, such as the upper-casing user field, gets the letter itself, accent
    // and all.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

// Each test gets its own login role and table, made through the separate admin connection and
// dropped again in TearDown, so runs never share rows; the helpers read the padlock and the
// engine's transaction flag and count committed rows from outside.
class PgMain : public PgMainWindowFixture {
protected:
    void SetUp() override {
        PgMainWindowFixture::SetUp();
        // When the fixture skipped the test or could not reach the server, nothing is created.
        if (IsSkipped() || HasFatalFailure())
            return;
        // One suffix names both objects: for a suffix AB12CD34EF the role is VANTELO_AB12CD34EF,
        // quoted in SQL so its case is kept, and the table is public.t_ab12cd34ef, left unquoted
        // and in lower case.
        suffix = uniqueSuffix().left(10).toUpper();
        role = QStringLiteral("VANTELO_") + suffix;
        table = QStringLiteral("public.t_") + suffix.toLower();
        // The password, Senha- plus the suffix, is what connectDirect and the scripted logins
        // type; the GRANT is needed because the admin, not this role, owns the table.
        admin->exec(
            QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD 'Senha-%2'").arg(role, suffix));
        admin->exec(
            QStringLiteral("CREATE TABLE %1 (id int primary key, nome varchar(20))").arg(table));
        admin->exec(QStringLiteral("GRANT ALL ON %1 TO \"%2\"").arg(table, role));
        startWith({});
    }
    void TearDown() override {
        // admin is checked because SetUp may have returned before any connection was made; the
        // main connection closes first so that any transaction the test left open ends and its
        // locks do not hold up DROP TABLE.
        if (admin) {
            closeMainConnection();
            admin->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
            admin->exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(role));
        }
        PgMainWindowFixture::TearDown();
    }
    // Connects the main connection straight, as a confirmed login leaves it.
    void connectDirect() {
        // Sets the alias, role and password and connects without the login dialog, so tests that
        // are not about the login start connected.
        ui().DBGeral->setLogin(LoginParams::forAlias(QStringLiteral("PGTESTE"), role,
                                                     QStringLiteral("Senha-") + suffix));
        ui().DBGeral->setConnected(true);
    }
    // Counts through the admin's own session, so rows the main connection inserted in a still open
    // transaction are not counted: the count changes only at commit.
    int rowsSeenByOthers() {
        return admin->exec(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }
    // Runs the statement on the probe's query directly, bypassing the execute command and its
    // dialogs.
    void exec(const QString& sql) {
        probe().query()->setSQL(sql);
        probe().query()->ExecSQL();
    }
    QToolButton* padlock() { return main().button(ToolButton::btTransaction); }
    // The padlock's imageIndex property; the tests expect 2 while it is down with a transaction
    // and 1 after a commit or rollback.
    int picture() { return padlock()->property("imageIndex").toInt(); }
    bool inTransaction() { return ui().DBGeral->InTransaction(); }
    void click(QToolButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    QString suffix, role, table;
};

} // namespace

TEST_F(PgMain, WrongPasswordShowsTheServersMessageAfterTheStatusBarChanged) {
    // The script fills in the login that the connection command below opens, clicks OK and hands
    // back the result the dialog ended with.
    dlg().run([this](QDialog& d) {
        auto& l = static_cast<Tfrmlogin&>(d);
        l.show();
        l.setDatabaseKind(1);
        l.DBServidorPostgreSQL->setText(QStringLiteral("pgteste"));
        l.edtusuario->setText(role);
        l.edtsenha->setText(QStringLiteral("errada-123"));
        l.btnOK->click();
        return d.result();
    });
    // The command reports failure and shows one message: the program's prefix, then the server's
    // own reason, without the password that was typed.
    EXPECT_FALSE(runCommand([this] { main().btConnectionClick(); }));
    ASSERT_EQ(dlg().messages().size(), 1);
    const QString shown = dlg().messages()[0];
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Não foi possível Fazer a Conexão. Erro: ")));
    EXPECT_TRUE(shown.contains(QStringLiteral("password authentication failed")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("errada-123")));
    // The status bar already shows the kind, server and user from the dialog although the
    // connection failed, and the alias and parameters stay set.
    EXPECT_EQ(ui().StatusBar1->panelText(3), QStringLiteral("POSTGRESQL"));
    EXPECT_EQ(ui().StatusBar1->panelText(5), QStringLiteral("pgteste"));
    EXPECT_EQ(ui().StatusBar1->panelText(7), role);
    EXPECT_FALSE(ui().DBGeral->Connected());
    EXPECT_EQ(ui().DBGeral->AliasName(), QStringLiteral("PGTESTE"));
    EXPECT_EQ(ui().DBGeral->Params().first(), QStringLiteral("SERVER NAME=pgteste"));

    // The right password on the same dialog connects.
    dlg().run([this](QDialog& d) {
        auto& l = static_cast<Tfrmlogin&>(d);
        l.show();
        l.edtsenha->setText(QStringLiteral("Senha-") + suffix);
        l.btnOK->click();
        return d.result();
    });
    EXPECT_TRUE(runCommand([this] { main().btConnectionClick(); }));
    EXPECT_TRUE(ui().DBGeral->Connected());
}

// The field upper-cases the name as typed; a role made without quotes
// (lower case, as PostgreSQL folds it) is still the one reached.
TEST_F(PgMain, ALowerCaseRoleLogsInThroughTheUpperCaseField) {
    // Made without quotes, so PostgreSQL stores the role in lower case.
    const QString lower = QStringLiteral("vantelo_l") + suffix.toLower();
    admin->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'Senha-%2'").arg(lower, suffix));
    dlg().run([&](QDialog& d) {
        auto& l = static_cast<Tfrmlogin&>(d);
        l.show();
        l.setDatabaseKind(1);
        l.DBServidorPostgreSQL->setText(QStringLiteral("pgteste"));
        l.edtusuario->clear();
        // keyClicks is enough here, since the name is plain ASCII.
        QTest::keyClicks(l.edtusuario, lower);
        EXPECT_EQ(l.edtusuario->text(), lower.toUpper());
        l.edtsenha->setText(QStringLiteral("Senha-") + suffix);
        l.btnOK->click();
        return d.result();
    });
    EXPECT_TRUE(runCommand([this] { main().btConnectionClick(); }))
        << dlg().messages().join('\n').toStdString();
    ASSERT_TRUE(ui().DBGeral->Connected());
    EXPECT_EQ(ui().StatusBar1->panelText(7), lower.toUpper());
    probe().query()->setSQL(QStringLiteral("select current_user"));
    probe().query()->Open();
    // current_user equals the lower-case role, so the login reached this role even though the
    // field held the name in upper case.
    EXPECT_EQ(probe().query()->text(0, 0), lower);
    closeMainConnection();

    // A wrong password is still refused, with the server's word on the name as typed.
    dlg().clear();
    dlg().run([&](QDialog& d) {
        auto& l = static_cast<Tfrmlogin&>(d);
        l.show();
        l.edtsenha->setText(QStringLiteral("errada-123"));
        l.btnOK->click();
        return d.result();
    });
    EXPECT_FALSE(runCommand([this] { main().btConnectionClick(); }));
    ASSERT_EQ(dlg().messages().size(), 1);
    // The server's message quotes the role in lower case: the name as typed, not as the field
    // shows it.
    EXPECT_TRUE(dlg().messages()[0].contains(QLatin1Char('"') + lower + QLatin1Char('"')))
        << dlg().messages()[0].toStdString();
    // TearDown drops only the fixture's role, so this extra one is dropped here.
    admin->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(lower));
}

// A role whose name keeps its case (made quoted) is reached with the name as
// typed, though the field shows it in upper case; so is one with accents.
TEST_F(PgMain, AMixedCaseOrAccentedRoleLogsInWithTheNameAsTyped) {
    // Both names are made quoted, so the server keeps the capital M and the accented letter; each
    // pass creates, logs in, checks and drops its own role.
    for (const QString& name : {QStringLiteral("Maria_") + suffix.toLower(),
                                QStringLiteral("jo\u00e3o_") + suffix.toLower()}) {
        SCOPED_TRACE(name.toStdString());
        admin->exec(
            QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD 'Senha-%2'").arg(name, suffix));
        dlg().clear();
        dlg().run([&](QDialog& d) {
            auto& l = static_cast<Tfrmlogin&>(d);
            l.show();
            l.setDatabaseKind(1);
            l.DBServidorPostgreSQL->setText(QStringLiteral("pgteste"));
            l.edtusuario->clear();
            l.edtusuario->setFocus();
            // typeLetters is used because QTest's key clicks would not carry the accented name.
            typeLetters(l.edtusuario, name);
            EXPECT_EQ(l.edtusuario->text(), name.toUpper());
            l.edtsenha->setText(QStringLiteral("Senha-") + suffix);
            l.btnOK->click();
            return d.result();
        });
        EXPECT_TRUE(runCommand([this] { main().btConnectionClick(); }))
            << dlg().messages().join('\n').toStdString();
        ASSERT_TRUE(ui().DBGeral->Connected());
        probe().query()->setSQL(QStringLiteral("select current_user"));
        probe().query()->Open();
        // The role reached is the name as typed, while the field showed it upper-cased.
        EXPECT_EQ(probe().query()->text(0, 0), name);
        // Closed before the role is dropped and before the next pass logs in under the other name.
        closeMainConnection();
        admin->exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(name));
    }
}

TEST_F(PgMain, ThePadlockBringsTheEngineInLineWithIt) {
    connectDirect();
    // up, none -> down, open
    click(padlock());
    EXPECT_TRUE(padlock()->isChecked());
    EXPECT_TRUE(inTransaction());
    EXPECT_EQ(picture(), 2);
    exec(QStringLiteral("insert into %1 values (1, 'um')").arg(table));
    // The insert sits in the open transaction, so the admin's session still counts no rows.
    EXPECT_EQ(rowsSeenByOthers(), 0);
    // down, open -> nothing more (F7's own run changes nothing while they agree)
    main().btTransactionClick();
    EXPECT_TRUE(inTransaction());
    // down, open -> up, committed, result closed, live flag cleared
    probe().query()->setSQL(QStringLiteral("select * from %1").arg(table));
    probe().query()->Open();
    // Timer1 is stopped so that its running again after the click shows the commit restarted it.
    probe().query()->setRequestLive(true);
    ui().Timer1->stop();
    click(padlock());
    EXPECT_FALSE(inTransaction());
    // The commit made the row visible, so the admin now counts 1.
    EXPECT_EQ(rowsSeenByOthers(), 1);
    EXPECT_FALSE(probe().query()->Active());
    EXPECT_FALSE(probe().query()->RequestLive());
    EXPECT_EQ(picture(), 1);
    EXPECT_TRUE(ui().Timer1->isActive());
    // up, none -> nothing
    main().btTransactionClick();
    EXPECT_FALSE(inTransaction());
}

TEST_F(PgMain, F7TogglesTheTransactionLikeAClick) {
    connectDirect();
    // F7 on the editor moves the padlock and the transaction together, first on, then off.
    QTest::keyClick(main().currentEditor(), Qt::Key_F7);
    EXPECT_TRUE(padlock()->isChecked());
    EXPECT_TRUE(inTransaction());
    QTest::keyClick(main().currentEditor(), Qt::Key_F7);
    EXPECT_FALSE(padlock()->isChecked());
    EXPECT_FALSE(inTransaction());
}

TEST_F(PgMain, StartingWhileDisconnectedSaysSoAndLeavesTheButtonDown) {
    // Without a connection the click only records the wish: one message, the button left down and
    // picture 2, but no transaction.
    click(padlock());
    EXPECT_EQ(dlg().messages(), QStringList{QStringLiteral("Problemas na Conexão!")});
    EXPECT_TRUE(padlock()->isChecked());
    EXPECT_EQ(picture(), 2);
    // After a connect, a click on the live-request button starts the missing transaction.
    connectDirect();
    // Once connected, the live-request button notices that the padlock is down with no transaction
    // and opens one.
    click(main().button(ToolButton::btReqLive));
    EXPECT_TRUE(inTransaction());
}

TEST_F(PgMain, RollbackUndoesClosesTheResultAndRaisesThePadlock) {
    connectDirect();
    // The transaction is opened through the probe's transactions object rather than by a click.
    probe().transactions().press();
    exec(QStringLiteral("insert into %1 values (2, 'dois')").arg(table));
    probe().query()->setSQL(QStringLiteral("select * from %1").arg(table));
    probe().query()->setRequestLive(true);
    probe().query()->Open();
    // Both timers are stopped first, so Timer1 being active afterwards shows the rollback
    // restarted it.
    ui().Timer1->stop();
    ui().Timer2->stop();
    // Ctrl+R on the editor rolls back: the padlock rises to picture 1, the live result closes and
    // its live flag is cleared.
    QTest::keyClick(main().currentEditor(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(inTransaction());
    EXPECT_FALSE(padlock()->isChecked());
    EXPECT_EQ(picture(), 1);
    EXPECT_FALSE(probe().query()->Active());
    EXPECT_FALSE(probe().query()->RequestLive());
    EXPECT_TRUE(ui().Timer1->isActive());
    admin->exec(QStringLiteral("select 1")); // the admin sees the table unchanged
    // The insert was undone, so the count stays 0.
    EXPECT_EQ(rowsSeenByOthers(), 0);

    // Without a transaction only the result closes.
    probe().query()->setSQL(QStringLiteral("select * from %1").arg(table));
    probe().query()->Open();
    QTest::mouseClick(main().button(ToolButton::btRollback), Qt::LeftButton);
    EXPECT_FALSE(probe().query()->Active());
    EXPECT_FALSE(inTransaction());
    // Rolling back with nothing to undo shows no message.
    EXPECT_TRUE(dlg().messages().isEmpty());
}

TEST_F(PgMain, ClosingWithAnOpenTransactionAsksAndFollowsTheAnswer) {
    connectDirect();
    // The connection command in PgWork asks this same question.
    const QString question = QStringLiteral("Há transação ativa, deseja efetuar o Commit ?");

    probe().transactions().press();
    exec(QStringLiteral("insert into %1 values (3, 'tres')").arg(table));
    // Cancel keeps everything as it was: the close is refused, the window stays up and the
    // transaction stays open.
    dlg().answer(mrCancel);
    EXPECT_FALSE(main().close());
    EXPECT_TRUE(main().isVisible());
    EXPECT_TRUE(inTransaction());
    // The question was asked exactly once, as a messageDlg with Yes, No and Cancel.
    ASSERT_EQ(dlg().askedOf(QStringLiteral("messageDlg")).size(), 1);
    const auto asked = dlg().askedOf(QStringLiteral("messageDlg"))[0];
    EXPECT_EQ(asked.text, question);
    EXPECT_EQ(asked.caption, QStringLiteral("Confirmação"));
    EXPECT_EQ(asked.buttons, mbYes | mbNo | mbCancel);

    // No rolls back and lets the close go on, so the uncommitted insert never reaches the admin's
    // count.
    dlg().answer(mrNo);
    EXPECT_TRUE(main().close());
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(rowsSeenByOthers(), 0);
}

TEST_F(PgMain, ClosingAndAnsweringYesCommits) {
    connectDirect();
    probe().transactions().press();
    exec(QStringLiteral("insert into %1 values (4, 'quatro')").arg(table));
    // Yes commits before the window closes, so the admin then counts the row.
    dlg().answer(mrYes);
    EXPECT_TRUE(main().close());
    EXPECT_EQ(rowsSeenByOthers(), 1);
    EXPECT_FALSE(inTransaction());
}

TEST_F(PgMain, ACommitThatFailsAtCloseRollsBackShowsTheMessageAndStillCloses) {
    connectDirect();
    // Because the unique check is deferred to commit time, both 'igual' rows, ids 5 and 6, go in,
    // and the check fails only when Yes asks for the commit.
    admin->exec(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT nome_unico UNIQUE (nome) "
                               "DEFERRABLE INITIALLY DEFERRED")
                    .arg(table));
    probe().transactions().press();
    exec(QStringLiteral("insert into %1 values (5, 'igual'), (6, 'igual')").arg(table));
    dlg().answer(mrYes);
    // The close still succeeds: the one message names the constraint, the transaction is rolled
    // back, and the admin counts 0.
    EXPECT_TRUE(main().close());
    ASSERT_EQ(dlg().messages().size(), 1);
    EXPECT_TRUE(dlg().messages()[0].contains(QStringLiteral("nome_unico")))
        << dlg().messages()[0].toStdString();
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(rowsSeenByOthers(), 0);
}

TEST_F(PgMain, ClosingWithoutATransactionAsksNothing) {
    connectDirect();
    // With nothing to commit, the close asks no question.
    EXPECT_TRUE(main().close());
    EXPECT_TRUE(dlg().asked().isEmpty());
}

// --- The user's work survives failures, lost connections and reconnects ----

namespace {

// Sends statements through the same execute handler the user triggers and returns whether the
// command succeeded; it also scripts a login that is cancelled.
class PgWork : public PgMain {
protected:
    // Runs text through the execute command, as Ctrl+E does.
    bool run(const QString& sql) {
        main().currentEditor()->setText(sql);
        return runCommand([this] { main().btExecClick(); });
    }
    void cancelLogin() {
        // The next login dialog returns Rejected at once, as if the user had closed it.
        dlg().run([](QDialog&) { return int(QDialog::Rejected); });
    }
};

} // namespace

TEST_F(PgWork, AFailingStatementInsideATransactionDoesNotUndoTheOthers) {
    connectDirect();
    // Run on a connection with no transaction, the insert leaves one open; the admin sees it only
    // after the padlock click at the end.
    ASSERT_TRUE(run(QStringLiteral("insert into %1 values (1, 'um')").arg(table)));
    // A query and an update on a missing table each fail on the server inside that transaction.
    for (const QString& bad : {QStringLiteral("select * from no_such_table"),
                               QStringLiteral("update no_such_table set x = 1")}) {
        dlg().clear();
        EXPECT_FALSE(run(bad));
        // The server's own message, not an echo of an aborted transaction.
        ASSERT_EQ(dlg().messages().size(), 1);
        // Each failure gives exactly one message, which names the table.
        EXPECT_TRUE(dlg().messages()[0].contains(QStringLiteral("no_such_table")))
            << dlg().messages()[0].toStdString();
    }
    // The transaction is still usable after both failures, so this insert succeeds.
    EXPECT_TRUE(run(QStringLiteral("insert into %1 values (2, 'dois')").arg(table)));
    dlg().clear();
    // The commit shows no message, and both inserts, ids 1 and 2, are now counted.
    click(padlock());
    EXPECT_TRUE(dlg().messages().isEmpty());
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(rowsSeenByOthers(), 2);
}

TEST_F(PgWork, ALostConnectionDropsThePadlockAndNoStatementRunsWithoutItsTransaction) {
    connectDirect();
    ASSERT_TRUE(run(QStringLiteral("insert into %1 values (1, 'um')").arg(table)));
    ASSERT_TRUE(padlock()->isChecked());
    // Ends every server session of the test role from the admin side, so the main connection is
    // dead while the program still takes it as connected.
    admin->exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                               "where usename = '%1'")
                    .arg(role));
    dlg().clear();
    click(padlock()); // the commit meets the dead connection
    // Two messages arrive, and only the first is fixed: the program's notice that the server undid
    // the open transaction. The padlock rises to picture 1 and the connection is marked closed.
    ASSERT_EQ(dlg().messages().size(), 2);
    EXPECT_EQ(dlg().messages()[0], QStringLiteral("A conexão com o banco de dados foi perdida; a "
                                                  "transação aberta foi desfeita pelo servidor."));
    EXPECT_FALSE(padlock()->isChecked());
    EXPECT_EQ(picture(), 1);
    EXPECT_FALSE(inTransaction());
    EXPECT_FALSE(ui().DBGeral->Connected());

    // With the login cancelled, the statement is not run in autocommit.
    dlg().clear();
    // The run has to log in again first; the cancelled login ends it with the connection message,
    // and the count of 0 shows the insert did not slip through. The timer label is not left
    // showing.
    cancelLogin();
    EXPECT_FALSE(run(QStringLiteral("insert into %1 values (2, 'dois')").arg(table)));
    EXPECT_EQ(dlg().messages(), QStringList{QStringLiteral("Problemas na Conexão!")});
    EXPECT_EQ(rowsSeenByOthers(), 0);
    EXPECT_FALSE(ui().lblTimer->isVisible());
}

TEST_F(PgWork, AStatementThatLostTheConnectionIsNeverRunAgain) {
    // A SQL function whose call inserts row 9 into the table; had the statement been sent a second
    // time after the loss, the admin would count that row.
    const QString logger = QStringLiteral("public.f_log_") + suffix.toLower();
    // The doubled quotes are SQL's escape for the single quotes inside the function body.
    admin->exec(QStringLiteral("create function %1() returns int language sql as "
                               "'insert into %2 values (9, ''log'') returning 1'")
                    .arg(logger, table));
    const auto terminate = [this] {
        admin->exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                   "where usename = '%1'")
                        .arg(role));
    };
    // Inside the user's transaction, then outside any.
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "inside a transaction" : "outside");
        // Each pass connects afresh, since the previous one ended disconnected.
        connectDirect();
        if (inside) {
            ASSERT_TRUE(run(QStringLiteral("insert into %1 values (1, 'um')").arg(table)));
        }
        // The session dies before the call, so the statement meets a dead connection.
        terminate();
        dlg().clear();
        EXPECT_FALSE(run(QStringLiteral("select %1()").arg(logger)));
        QStringList expected;
        if (inside)
            expected << QStringLiteral("A conexão com o banco de dados foi perdida; a transação "
                                       "aberta foi desfeita pelo servidor.");
        // Inside a transaction there are two messages, the lost-transaction notice and the
        // server's reason; outside there is only the reason.
        ASSERT_EQ(dlg().messages().size(), expected.size() + 1)
            << dlg().messages().join('\n').toStdString();
        EXPECT_EQ(dlg().messages().mid(0, expected.size()), expected);
        // The server's own reason, not an echo of a second run.
        EXPECT_TRUE(dlg().messages().last().contains(QStringLiteral("connection")))
            << dlg().messages().last().toStdString();
        EXPECT_FALSE(ui().DBGeral->Connected());
        // Neither the insert of the terminated transaction nor the logger's row 9 reached the
        // table.
        EXPECT_EQ(rowsSeenByOthers(), 0);
    }
    admin->exec(QStringLiteral("drop function %1()").arg(logger));
}

TEST_F(PgWork, F6WithAnOpenTransactionAsksFirstAndCancelKeepsEverything) {
    connectDirect();
    ASSERT_TRUE(run(QStringLiteral("insert into %1 values (1, 'um')").arg(table)));
    dlg().clear();
    // Cancel on the commit question stops the connection command before any login dialog is
    // opened, and the transaction stays open.
    dlg().answer(mrCancel);
    EXPECT_FALSE(runCommand([this] { main().btConnectionClick(); }));
    EXPECT_TRUE(dlg().askedOf(QStringLiteral("exec")).isEmpty()); // no login shown
    EXPECT_TRUE(inTransaction());
    EXPECT_EQ(dlg().askedOf(QStringLiteral("messageDlg"))[0].text,
              QStringLiteral("Há transação ativa, deseja efetuar o Commit ?"));

    // Yes commits first; the command still succeeds although the login that follows is cancelled,
    // and the admin now sees the one row.
    dlg().answer(mrYes);
    cancelLogin();
    EXPECT_TRUE(runCommand([this] { main().btConnectionClick(); }));
    EXPECT_EQ(rowsSeenByOthers(), 1);
}

TEST_F(PgWork, ANewQueryPostsTheLiveRecordsEditsFirstAndStopsWhenThePostFails) {
    connectDirect();
    // The admin commits two rows, so the live query has something to edit.
    admin->exec(QStringLiteral("insert into %1 values (1, 'um'), (2, 'dois')").arg(table));
    Query& q = *probe().query();
    q.setSQL(QStringLiteral("select * from %1 order by id").arg(table));
    q.setRequestLive(true);
    q.Open();
    // The edit of row 1 is left pending, not posted.
    q.Edit();
    q.FieldByName(QStringLiteral("nome"))->setAsString(QStringLiteral("UM"));
    // Running new text posts the pending edit first, so the admin then reads UM for row 1.
    ASSERT_TRUE(run(QStringLiteral("select 1")));
    EXPECT_EQ(admin->exec(QStringLiteral("select nome from %1 where id = 1").arg(table)),
              QStringLiteral("UM"));

    // A post the server refuses: its message, and the new text does not run.
    q.setSQL(QStringLiteral("select * from %1 order by id").arg(table));
    q.setRequestLive(true);
    q.Open();
    q.Edit();
    // Setting row 1's id to 2 collides with the admin's row 2, so the server refuses the post.
    q.FieldByName(QStringLiteral("id"))->setAsString(QStringLiteral("2"));
    dlg().clear();
    EXPECT_FALSE(run(QStringLiteral("select 42 as outro")));
    ASSERT_EQ(dlg().messages().size(), 1);
    EXPECT_TRUE(dlg().messages()[0].contains(QStringLiteral("duplicate key")))
        << dlg().messages()[0].toStdString();
    // The query is still the old live one, with id as its first field, which shows the new text
    // never ran.
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.Fields(0)->FieldName(), QStringLiteral("id"));
}

// A COPY the program cannot serve ends on the server at once, says why, and
// leaves the connection and its transaction as they were.
TEST_F(PgWork, ACopyThroughTheClientEndsCleanlyAndTheTransactionStaysCommittable) {
    connectDirect();
    ASSERT_TRUE(run(QStringLiteral("insert into %1 values (1, 'um')").arg(table)));
    ASSERT_TRUE(inTransaction());
    struct Case {
        QString sql;
        QString said;
    };
    // The second case sends 50000 rows. The fourth puts an insert after the COPY in the same text,
    // and the count of 1 below shows that the insert did not run either.
    const QList<Case> cases = {
        {QStringLiteral("copy %1 to stdout").arg(table), QStringLiteral("COPY ... TO STDOUT")},
        {QStringLiteral("copy (select g from generate_series(1, 50000) g) to stdout"),
         QStringLiteral("COPY ... TO STDOUT")},
        {QStringLiteral("copy %1 from stdin").arg(table), QStringLiteral("COPY ... FROM STDIN")},
        {QStringLiteral("copy %1 from stdin; insert into %1 values (8, 'oito')").arg(table),
         QStringLiteral("COPY ... FROM STDIN")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        dlg().clear();
        EXPECT_FALSE(run(c.sql));
        ASSERT_EQ(dlg().messages().size(), 1);
        EXPECT_TRUE(dlg().messages()[0].startsWith(c.said + QStringLiteral(" não é atendido")))
            << dlg().messages()[0].toStdString();
        // After each COPY the transaction and padlock are as they were, and a count still reads
        // the single uncommitted row 1.
        EXPECT_TRUE(inTransaction());
        EXPECT_TRUE(padlock()->isChecked());
        dlg().clear();
        ASSERT_TRUE(run(QStringLiteral("select count(*) from %1").arg(table)))
            << dlg().messages().join('\n').toStdString();
        EXPECT_EQ(probe().query()->text(0, 0), QStringLiteral("1"));
    }
    dlg().clear();
    // The commit after all four cases goes through silently and brings the one row.
    click(padlock());
    EXPECT_TRUE(dlg().messages().isEmpty()) << dlg().messages().join('\n').toStdString();
    EXPECT_FALSE(inTransaction());
    EXPECT_FALSE(padlock()->isChecked());
    EXPECT_EQ(rowsSeenByOthers(), 1);

    // Without a transaction of the user's, the same, and the next statement runs.
    dlg().clear();
    // With no user transaction open, the COPY is refused the same way, and the insert that follows
    // runs; after the padlock click the admin counts rows 1 and 2.
    EXPECT_FALSE(run(QStringLiteral("copy %1 from stdin").arg(table)));
    ASSERT_EQ(dlg().messages().size(), 1);
    EXPECT_TRUE(run(QStringLiteral("insert into %1 values (2, 'dois')").arg(table)));
    click(padlock());
    EXPECT_EQ(rowsSeenByOthers(), 2);
}

// A commit the server refuses leaves the padlock telling the truth.
TEST_F(PgWork, ACommitThatFailsWithTheTransactionStillOpenKeepsThePadlockDown) {
    connectDirect();
    ASSERT_TRUE(run(QStringLiteral("insert into %1 values (1, 'um')").arg(table)));
    // A live record whose post the server refuses: the commit never starts.
    admin->exec(QStringLiteral("insert into %1 values (2, 'dois')").arg(table));
    Query& q = *probe().query();
    q.setSQL(QStringLiteral("select * from %1 order by id").arg(table));
    q.setRequestLive(true);
    q.Open();
    q.Edit();
    // Giving the edited row id 2 makes its post a duplicate key.
    q.FieldByName(QStringLiteral("id"))->setAsString(QStringLiteral("2"));
    dlg().clear();
    // The click posts the edit before committing; the refused post leaves one message and
    // everything else as it was.
    click(padlock());
    ASSERT_EQ(dlg().messages().size(), 1);
    EXPECT_TRUE(dlg().messages()[0].contains(QStringLiteral("duplicate key")))
        << dlg().messages()[0].toStdString();
    EXPECT_TRUE(inTransaction());
    EXPECT_TRUE(padlock()->isChecked());
    EXPECT_EQ(picture(), 2);
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.State(), dsEdit); // the edit is kept
    // Still 1: the admin's row only, since the user's row 1 is uncommitted.
    EXPECT_EQ(rowsSeenByOthers(), 1);
    // Dropping the edit lets the next click commit, and the count becomes 2.
    q.Cancel();
    click(padlock());
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(rowsSeenByOthers(), 2);
}

namespace {

// Adds a live grid to PgWork: cells are edited in the result view and left open, and committed
// values are read back through the admin.
class PgGrid : public PgWork {
protected:
    // Opens a live result of the table and types text into the open cell of
    // its row and column, with no Enter: the value is still in the editor.
    void typeWithoutEnter(int row, int column, const QString& text) {
        frmlogin->setDatabaseKind(1);
        // The live-request button is set down so the select opens an editable result, which
        // CanModify confirms.
        main().button(ToolButton::btReqLive)->setChecked(true);
        ASSERT_TRUE(run(QStringLiteral("select id, nome from %1 order by id").arg(table)));
        ASSERT_TRUE(probe().query()->CanModify());
        const QModelIndex at = ui().gd_dados->model()->index(row, column);
        ui().gd_dados->setFocus();
        ui().gd_dados->setCurrentIndex(at);
        // Opens the cell's line editor; selecting all makes the typed text replace the old value.
        ui().gd_dados->edit(at);
        auto* editor = qobject_cast<QLineEdit*>(ui().gd_dados->indexWidget(at));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    QString nomeOnServer(int id) {
        // Read through the admin, so only committed values show.
        return admin->exec(QStringLiteral("select nome from %1 where id = %2").arg(table).arg(id));
    }
};

} // namespace

TEST_F(PgGrid, F7AndThePadlockPostWhatIsTypedInTheOpenCellBeforeTheCommit) {
    admin->exec(QStringLiteral("insert into %1 values (1, 'um'), (2, 'dois')").arg(table));
    connectDirect();
    // One pass commits with F7 from the open editor, the other with the padlock; each types into
    // row 0's nome cell.
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "F7" : "padlock");
        const QString typed = byKey ? QStringLiteral("tecla") : QStringLiteral("cadeado");
        typeWithoutEnter(0, 1, typed);
        // A failed ASSERT inside the helper leaves only the helper, so the test checks for it and
        // stops here.
        if (HasFatalFailure())
            return;
        dlg().clear();
        if (byKey)
            QTest::keyClick(ui().gd_dados->focusWidget(), Qt::Key_F7);
        else
            click(padlock());
        EXPECT_TRUE(dlg().messages().isEmpty()) << dlg().messages().join('\n').toStdString();
        EXPECT_FALSE(inTransaction());
        // The typed text reached the server, so it was posted before the commit.
        EXPECT_EQ(nomeOnServer(1), typed);
    }

    // A post the server refuses stops the commit and keeps what was typed.
    typeWithoutEnter(1, 0, QStringLiteral("1"));
    dlg().clear();
    click(padlock());
    ASSERT_EQ(dlg().messages().size(), 1);
    EXPECT_TRUE(dlg().messages()[0].contains(QStringLiteral("duplicate key")))
        << dlg().messages()[0].toStdString();
    EXPECT_TRUE(inTransaction());
    EXPECT_TRUE(padlock()->isChecked());
    EXPECT_EQ(probe().query()->State(), dsEdit);
    EXPECT_EQ(probe().query()->FieldByName(QStringLiteral("id"))->AsString(), QStringLiteral("1"));

    // A value the field refuses stops the commit too, still typed in its cell.
    probe().query()->Cancel();
    typeWithoutEnter(1, 0, QStringLiteral("abc"));
    if (HasFatalFailure())
        return;
    // A QPointer, so that if the editor were destroyed the check below would see null instead of a
    // dangling pointer.
    const QPointer<QWidget> editor = ui().gd_dados->focusWidget();
    dlg().clear();
    QTest::keyClick(editor, Qt::Key_F7);
    ASSERT_EQ(dlg().messages().size(), 1);
    // The one message quotes the refused value.
    EXPECT_TRUE(dlg().messages()[0].contains(QStringLiteral("'abc'")))
        << dlg().messages()[0].toStdString();
    EXPECT_TRUE(inTransaction());
    EXPECT_TRUE(padlock()->isChecked());
    auto* line = qobject_cast<QLineEdit*>(editor.data());
    // The cell's editor is still open and still holds the typed text.
    ASSERT_NE(line, nullptr) << "the cell's editor stays open";
    EXPECT_EQ(line->text(), QStringLiteral("abc"));
}
