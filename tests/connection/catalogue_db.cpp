// Completion from the catalogue, read on a connection and a thread of its
// own while the user's transaction stays as it was; on PostgreSQL and on
// the SQLite demo database.
#include "connection/cataloguereader.h"
#include "editor/sqlcompleter.h"
#include "engine/database.h"
#include "platform/gui/commandrunner.h"
#include "support/pgmainwindowfixture.h"
#include "support/qtprinters.h"
#include "support/statewait.h"
#include "widgets/sqleditor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each test gets two schemas that both hold a table named pedidos with different columns, so
// column completion has to follow the schema the statement names. The schema name carries
// uniqueSuffix() so tests running beside this one on the same server never share a schema. The
// window starts with no connection, and the tests log in themselves.
class Completion : public PgMainWindowFixture {
protected:
    void SetUp() override {
        PgMainWindowFixture::SetUp();
        // A skipped or failed base setup leaves no server to build on, so the schemas are not
        // created.
        if (IsSkipped() || HasFatalFailure())
            return;
        schema = QStringLiteral("s_") + uniqueSuffix();
        // The grants let pg.user, the login the window uses, see and write tables that the admin
        // connection created.
        admin->exec(QStringLiteral("CREATE SCHEMA %1; CREATE TABLE %1.pedidos (numero int, "
                                   "valor numeric(10,2), cliente text); GRANT USAGE ON SCHEMA %1 "
                                   "TO \"%2\"; GRANT ALL ON %1.pedidos TO \"%2\"")
                        .arg(schema, pg.user));
        // The same table name in another schema, with columns of its own.
        admin->exec(QStringLiteral("CREATE SCHEMA %1_b; CREATE TABLE %1_b.pedidos (codigo int, "
                                   "situacao text); GRANT USAGE ON SCHEMA %1_b TO \"%2\"; "
                                   "GRANT ALL ON %1_b.pedidos TO \"%2\"")
                        .arg(schema, pg.user));
        startWith({});
    }
    void TearDown() override {
        // With no admin connection there is nothing to drop.
        if (admin) {
            // The main connection is closed before the drop. Otherwise a transaction left open on
            // pedidos, as the second test leaves one, would hold a lock that DROP ... CASCADE
            // waits on.
            closeMainConnection();
            admin->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1, %1_b CASCADE").arg(schema));
        }
        PgMainWindowFixture::TearDown();
    }
    SqlEditor& editor() { return *main().currentEditor(); }
    // The completer is found as a child of the editor and dereferenced unchecked, so every editor
    // is assumed to carry one.
    SqlCompleter& completer() { return *editor().findChild<SqlCompleter*>(); }
    // The text with the cursor at its end, and what completion offers there.
    QStringList offered(const QString& text) {
        editor().setText(text);
        editor().moveCursor(QTextCursor::End);
        // The candidates are for the cursor position, which is set to the end of the text just
        // above.
        return completer().candidates();
    }
    // The user's session as the server sees it: the one whose transaction
    // holds its lock on this test's table (tests running beside it log in as
    // the same user and may hold transactions of their own).
    QString mainSession() {
        // The result joins state, xact_start and query into one string, or is empty when no such
        // session exists. An unchanged xact_start shows that the same transaction is still open.
        // An unchanged query shows that nothing else ran through that session.
        return admin->exec(
            QStringLiteral(
                "SELECT state || ' ' || xact_start || ' ' || query FROM pg_stat_activity WHERE "
                "usename = '%1' AND state LIKE 'idle in transaction%%' AND pid IN (SELECT pid "
                "FROM pg_locks WHERE relation = '%2.pedidos'::regclass)")
                .arg(pg.user, schema));
    }

    QString schema;
};

} // namespace

TEST_F(Completion, PostgreSQLNamesComeFromTheirOwnConnectionAndLeaveTheTransactionAlone) {
    // Before any login the only candidates are keywords, and they follow the letter case of the
    // prefix.
    EXPECT_TRUE(offered(QStringLiteral("sel")).contains(QStringLiteral("select")))
        << "keywords without a connection, in the case typed";
    EXPECT_TRUE(offered(QStringLiteral("SEL")).contains(QStringLiteral("SELECT")));
    // With no catalogue read, a table position offers no table names.
    EXPECT_FALSE(offered(QStringLiteral("select * from ")).contains(QStringLiteral("pedidos")));

    ui().DBGeral->setLogin(LoginParams::forAlias(QStringLiteral("PGTESTE"), pg.user, pg.password));
    ASSERT_TRUE(runCommand([this] { ui().DBGeral->setConnected(true); }));
    // Waits until the catalogue reader on its own thread has finished its first read after
    // connecting.
    ASSERT_TRUE(probe().catalogue().waitUntilRead(kStateTimeoutMs));
    // The user's transaction, with a row of its own.
    editor().setText(QStringLiteral("insert into %1.pedidos values (1, 2.5, 'x')").arg(schema));
    // The insert runs through the execute button and opens a transaction that stays uncommitted
    // until the rollback further down.
    ASSERT_TRUE(runCommand([this] { main().btExecClick(); }));
    ASSERT_TRUE(ui().DBGeral->InTransaction());
    const QString before = mainSession();
    ASSERT_FALSE(before.isEmpty());

    // Reading again while the transaction is open is the case under test: the reader must not go
    // through the user's session.
    runCommand([this] { probe().catalogue().refresh(); }); // read again, as on demand
    ASSERT_TRUE(probe().catalogue().waitUntilRead(kStateTimeoutMs));
    // A schema prefix narrows the tables to that schema, so only pedidos is offered.
    EXPECT_EQ(offered(QStringLiteral("select * from %1.").arg(schema)), QStringList({"pedidos"}));
    const QStringList columns = {"numero", "valor", "cliente"};
    // The alias "ped" and the bare table name both resolve to the first schema's table. Its
    // columns come in the order they were created.
    EXPECT_EQ(offered(QStringLiteral("select * from %1.pedidos as ped where ped.").arg(schema)),
              columns);
    EXPECT_EQ(offered(QStringLiteral("select * from %1.pedidos where pedidos.").arg(schema)),
              columns);
    // The same table name in the "_b" schema gives that table's own columns.
    EXPECT_EQ(offered(QStringLiteral("select * from %1_b.pedidos p where p.").arg(schema)),
              (QStringList{"codigo", "situacao"}));
    // Without a schema, the prefix "pe" still reaches pedidos among the other candidates.
    EXPECT_TRUE(offered(QStringLiteral("select * from pe")).contains(QStringLiteral("pedidos")));

    // The popup on Ctrl+Space; Enter puts the name in.
    editor().setText(QStringLiteral("select ped.va from %1.pedidos ped").arg(schema));
    QTextCursor cursor = editor().textCursor();
    // The cursor sits right after "ped.va", in the middle of the text. Only the "va" before it is
    // replaced, and the text after it stays.
    cursor.setPosition(int(QStringLiteral("select ped.va").size()));
    editor().setTextCursor(cursor);
    editor().setFocus();
    QTest::keyClick(&editor(), Qt::Key_Space, Qt::ControlModifier);
    QAbstractItemView* popup = completer().completer().popup();
    // Ctrl+Space has to open the popup for the Enter that follows to choose from it.
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(editor().toPlainText(),
              QStringLiteral("select ped.valor from %1.pedidos ped").arg(schema));

    // Reading touched neither the transaction nor its session.
    EXPECT_EQ(mainSession(), before);
    // The admin session counts 0 rows, because the user's insert is still uncommitted. The
    // catalogue read committed nothing through it.
    EXPECT_EQ(admin->exec(QStringLiteral("SELECT count(*) FROM %1.pedidos").arg(schema)), "0");
    runCommand([this] { main().btRollbackClick(); });

    // Logging out forgets the names.
    ASSERT_TRUE(runCommand([this] { ui().DBGeral->setConnected(false); }));
    // After logging out, a schema prefix no longer offers the table.
    EXPECT_FALSE(offered(QStringLiteral("select * from %1.").arg(schema)).contains("pedidos"));
}

namespace {

// Each test builds a fresh SQLite file holding a table and a view on that table. The file is
// reached through two aliases: the native SQLite driver and an ODBC driver pointed at the same
// file.
class SqliteCompletion : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        const QString file = QDir(m_dir.path()).filePath(QStringLiteral("loja.db"));
        {
            // This setup connection lives in its own block so that the QSqlDatabase and QSqlQuery
            // handles are gone before removeDatabase. Qt expects no handle to be in use when a
            // connection is removed.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("preparo"));
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // The column "cid cli" has a space, so it can only be written quoted.
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE zm_cli (codcli INTEGER PRIMARY KEY, "
                                              "nomcli TEXT, \"cid cli\" TEXT)")));
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE VIEW vw_cli AS SELECT codcli FROM zm_cli")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("preparo"));
        // Both aliases point at the same file through %1.
        useAliases(QStringLiteral("[LOJA]\nDRIVER=SQLITE\nPATH=%1\n"
                                  "[LOJAODBC]\nDRIVER=ODBC\nODBC DRIVER=SQLite3\n"
                                  "ODBC OPTIONS=Database=%1\n")
                       .arg(file));
        startWith({});
    }
    QStringList offered(const QString& text) {
        SqlEditor& editor = *main().currentEditor();
        editor.setText(text);
        editor.moveCursor(QTextCursor::End);
        return editor.findChild<SqlCompleter*>()->candidates();
    }
    // The temporary directory, and with it the database file, is removed when the fixture is
    // destroyed.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SqliteCompletion, SQLiteNamesComeFromSqliteMasterAndTableInfo) {
    ui().DBGeral->setLogin(
        LoginParams::forAlias(QStringLiteral("LOJA"), QStringLiteral("suporte"), QString()));
    ASSERT_TRUE(runCommand([this] { ui().DBGeral->setConnected(true); }))
        << dlg().asked().value(0).text.toStdString();
    // The transaction is opened before the catalogue is read, so the read happens while it is
    // open. It is still open further down.
    ui().DBGeral->StartTransaction();
    ASSERT_TRUE(probe().catalogue().waitUntilRead(kStateTimeoutMs));
    // The view comes before the table although it was created after it, so the names come sorted
    // rather than in creation order.
    EXPECT_EQ(offered(QStringLiteral("select * from main.")), QStringList({"vw_cli", "zm_cli"}));
    // A name SQLite would not read bare comes quoted.
    const QStringList columns = {"codcli", "nomcli", "\"cid cli\""};
    EXPECT_EQ(offered(QStringLiteral("select * from main.zm_cli c where c.")), columns);
    // The alias after "as" and the alias without it resolve to the same table.
    EXPECT_EQ(offered(QStringLiteral("select * from zm_cli as c where c.")), columns);
    EXPECT_EQ(offered(QStringLiteral("select * from vw_cli v where v.")), QStringList({"codcli"}));
    // Typed after the dot, while the list shows: it narrows to what fits.
    SqlEditor& editor = *main().currentEditor();
    editor.setText(QStringLiteral("select * from zm_cli c where c"));
    editor.moveCursor(QTextCursor::End);
    editor.setFocus();
    // Typing the period while the editor has focus opens the list without Ctrl+Space. pump() lets
    // the popup appear.
    QTest::keyClick(&editor, Qt::Key_Period);
    pump();
    SqlCompleter& completer = *editor.findChild<SqlCompleter*>();
    QAbstractItemView* popup = completer.completer().popup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(completer.completer().completionCount(), 3);
    QTest::keyClicks(popup, QStringLiteral("no"));
    // Typing "no" in the popup narrows the three columns to nomcli alone.
    EXPECT_EQ(completer.completer().completionCount(), 1);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(editor.toPlainText(), "select * from zm_cli c where c.nomcli");
    // Choosing from the popup left the transaction opened above untouched.
    EXPECT_TRUE(ui().DBGeral->InTransaction());
    ui().DBGeral->Rollback();
}

// SQLite's ODBC driver has no information schema: the names come from the
// driver's own catalogue functions.
TEST_F(SqliteCompletion, OdbcNamesComeFromTheDriversCatalogueFunctions) {
    ui().DBGeral->setLogin(
        LoginParams::forAlias(QStringLiteral("LOJAODBC"), QStringLiteral("suporte"), QString()));
    ASSERT_TRUE(runCommand([this] { ui().DBGeral->setConnected(true); }))
        << dlg().asked().value(0).text.toStdString();
    // No transaction is opened here, unlike the native SQLite test.
    ASSERT_TRUE(probe().catalogue().waitUntilRead(kStateTimeoutMs));
    EXPECT_EQ(offered(QStringLiteral("select * from zm_cli as c where c.")),
              QStringList({"codcli", "nomcli", "\"cid cli\""}));
    EXPECT_EQ(offered(QStringLiteral("select * from vw_cli v where v.")), QStringList({"codcli"}));
    // A prefix in a table position reaches the view as well as tables.
    EXPECT_TRUE(offered(QStringLiteral("select * from vw")).contains(QStringLiteral("vw_cli")));
}

// What completion writes runs: names the server folds come quoted, the
// database's routines and the server's functions are offered, and a whole
// name closes the list so Enter ends the line.
TEST_F(Completion, WhatCompletionWritesRunsOnPostgreSQL) {
    // "Movimentos" and "UPPER" keep their case only when quoted, and upper is a separate table
    // from "UPPER". The function gives the database's own routines something to offer.
    admin->exec(QStringLiteral("CREATE TABLE %1.\"Movimentos\" (\"DataPedido\" date, id int); "
                               "CREATE TABLE %1.\"UPPER\" (a int); CREATE TABLE %1.upper (b int); "
                               "CREATE FUNCTION %1.total_pedido() RETURNS int LANGUAGE sql AS "
                               "'select 7'; GRANT ALL ON ALL TABLES IN SCHEMA %1 TO \"%2\"")
                    .arg(schema, pg.user));
    ui().DBGeral->setLogin(LoginParams::forAlias(QStringLiteral("PGTESTE"), pg.user, pg.password));
    ASSERT_TRUE(runCommand([this] { ui().DBGeral->setConnected(true); }));
    ASSERT_TRUE(probe().catalogue().waitUntilRead(kStateTimeoutMs));

    // The prefix "Mov" matches regardless of case. The name is offered quoted because, written
    // bare, PostgreSQL would fold it to lower case.
    EXPECT_EQ(offered(QStringLiteral("select * from %1.Mov").arg(schema)),
              QStringList({"\"Movimentos\""}));
    // Both tables are offered, the quoted "UPPER" before upper.
    EXPECT_EQ(offered(QStringLiteral("select * from %1.upp").arg(schema)),
              QStringList({"\"UPPER\"", "upper"}));
    EXPECT_EQ(
        offered(QStringLiteral("select * from %1.\"Movimentos\" m where Da").arg(schema)).value(0),
        "\"DataPedido\"")
        << "a column of the statement's table without a prefix, first";
    // Candidates in a select list include the schema's function, an aggregate and a built-in
    // function.
    EXPECT_TRUE(offered(QStringLiteral("select total_")).contains(QStringLiteral("total_pedido")));
    EXPECT_TRUE(offered(QStringLiteral("select su")).contains(QStringLiteral("sum")));
    EXPECT_TRUE(offered(QStringLiteral("select no")).contains(QStringLiteral("now")));

    // Chosen in the popup, the quoted names run.
    editor().setText(QStringLiteral("select m. from %1.Mov").arg(schema));
    editor().setFocus();
    QTextCursor cursor = editor().textCursor();
    cursor.movePosition(QTextCursor::End);
    editor().setTextCursor(cursor);
    // Ctrl+Space at the end completes the table prefix "Mov" to "Movimentos", quoted. The alias m
    // is then typed after it so that "m." can resolve.
    QTest::keyClick(&editor(), Qt::Key_Space, Qt::ControlModifier);
    QAbstractItemView* popup = completer().completer().popup();
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Return);
    QTest::keyClicks(&editor(), QStringLiteral(" m"));
    // The cursor copy still refers to the same document, so moving it and setting it back puts the
    // caret right after "m.".
    cursor.setPosition(int(QStringLiteral("select m.").size()));
    editor().setTextCursor(cursor);
    QTest::keyClick(&editor(), Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClicks(popup, QStringLiteral("Da"));
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(editor().toPlainText(),
              QStringLiteral("select m.\"DataPedido\" from %1.\"Movimentos\" m").arg(schema));
    // Running the statement checks that the quoted names completion wrote are valid SQL on the
    // server.
    EXPECT_TRUE(runCommand([this] { main().btExecClick(); }));

    // A whole name typed closes the list: Enter makes a new line.
    editor().setText(QStringLiteral("select * from %1.pedidos p where p").arg(schema));
    editor().moveCursor(QTextCursor::End);
    QTest::keyClick(&editor(), Qt::Key_Period);
    pump();
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClicks(popup, QStringLiteral("numero"));
    // Typing the whole name "numero" closes the popup, so the Enter that follows reaches the
    // editor as a new line.
    EXPECT_FALSE(popup->isVisible());
    QTest::keyClick(&editor(), Qt::Key_Return);
    QTest::keyClicks(&editor(), QStringLiteral("and 1=1"));
    EXPECT_EQ(editor().toPlainText(),
              QStringLiteral("select * from %1.pedidos p where p.numero\nand 1=1").arg(schema));
}
