// The object browser and the query plan through the real drivers: PostgreSQL
// (directly and through psqlODBC) and SQLite.
#include "app/tfmain.h"
#include "browser/browserdock.h"
#include "browser/browsermodel.h"
#include "browser/plancommand.h"
#include "browser/planview.h"
#include "engine/database.h"
#include "engine/query.h"
#include "platform/gui/commandrunner.h"
#include "support/pgmainwindowfixture.h"
#include "support/qtprinters.h"
#include "support/statewait.h"
#include "widgets/sqleditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Drives the browser as the user does: opens entries of the tree and waits
// for what the server answers.
class Tree {
public:
    // Holds only a reference to the dock, so a Tree is cheap to make per call but must not outlive
    // the dock it wraps.
    explicit Tree(BrowserDock& dock) : m_dock(dock) {}

    // Waits until the model has no reads in flight and the dock has nothing pending, so both tree
    // reads and dock commands such as counts or definitions have finished. It returns false on
    // timeout, which is why callers wrap it in ASSERT_TRUE.
    bool settle() const {
        return QTest::qWaitFor(
            [this] { return m_dock.model().reading() == 0 && m_dock.pending() == 0; },
            kStateTimeoutMs);
    }
    // The entry under parent with this label, opened (read) in the view.
    QModelIndex open(const QModelIndex& parent, const QString& label) const {
        // find already records a failure when the label is missing, so an invalid index returned
        // from here has always been reported.
        const QModelIndex found = find(parent, label);
        if (found.isValid()) {
            // Expanding in the view is what starts the model's read of the children. Only the
            // model's reading count is awaited here, not the dock's pending work.
            m_dock.tree().expand(found);
            // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in
            // functions returning void.
            EXPECT_TRUE(
                QTest::qWaitFor([this] { return m_dock.model().reading() == 0; }, kStateTimeoutMs));
        }
        return found;
    }
    // Scans the rows already loaded under parent in row order and returns the first whose column 0
    // text equals label, so a duplicate label yields the first match. It reads nothing new from
    // the server. On a miss it lists the labels that are present, to make the failure readable.
    QModelIndex find(const QModelIndex& parent, const QString& label) const {
        const BrowserModel& m = m_dock.model();
        for (int r = 0; r < m.rowCount(parent); ++r)
            if (m.index(r, 0, parent).data().toString() == label)
                return m.index(r, 0, parent);
        ADD_FAILURE() << "no entry " << label.toStdString() << " among "
                      << labels(parent).join(QStringLiteral(", ")).toStdString();
        return {};
    }
    // Starts at the invalid index, which is the model's root, and opens each label under the
    // previous one. It stops at the first miss because continuing with an invalid index would
    // search the top level again and could match the wrong entry. An empty list returns the root.
    QModelIndex path(const QStringList& labels) const {
        QModelIndex at;
        for (const QString& l : labels) {
            at = open(at, l);
            if (!at.isValid())
                break;
        }
        return at;
    }
    // Column 0 is the entry's name and column 1 its detail text; for example, column 1 of the
    // tables folder gives "", "particionada", "" for pedidos, vendas and zm_cli.
    QStringList labels(const QModelIndex& parent, int column = 0) const {
        QStringList out;
        const BrowserModel& m = m_dock.model();
        for (int r = 0; r < m.rowCount(parent); ++r)
            out << m.index(r, column, parent).data().toString();
        return out;
    }
    // The dock's actions (copy, insert, definition, count, Enter) act on the current index, so
    // tests call this before each of them.
    void choose(const QModelIndex& index) const { m_dock.tree().setCurrentIndex(index); }

private:
    BrowserDock& m_dock;
};

class BrowserPg : public PgMainWindowFixture {
protected:
    void SetUp() override {
        PgMainWindowFixture::SetUp();
        // Stops when the base fixture skipped or failed fatally, so the schema is only built when
        // the base set up succeeded.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Lower-cased so the schema name reads the same whether it is quoted or folded by the
        // server, matching the label the tree shows. The mixed name keeps its capital so it always
        // needs quoting.
        suffix = uniqueSuffix().toLower();
        schema = QStringLiteral("s_") + suffix;
        mixed = QStringLiteral("Misto_") + suffix;
        // Builds one of each object the tree shows: a primary key, a text default, a column whose
        // name has a space, a foreign key and its index, a function with arguments, a trigger, a
        // view, a materialized view, a sequence and a range-partitioned table with one partition.
        // Row counts of 300 and 3000 plus ANALYZE give the planner statistics. The grants let the
        // application's login user, not the admin that owns the objects, read both schemas.
        admin->exec(
            QStringLiteral(
                "CREATE SCHEMA %1; "
                "CREATE TABLE %1.zm_cli (codcli int PRIMARY KEY, nomcli text NOT NULL DEFAULT "
                "'sem nome', \"Cid Cli\" varchar(30)); "
                "CREATE TABLE %1.pedidos (numero int, codcli int REFERENCES %1.zm_cli, valor "
                "numeric(10,2)); CREATE INDEX pedidos_cli ON %1.pedidos (codcli); "
                "CREATE FUNCTION %1.conta(a int, b text) RETURNS int LANGUAGE sql AS 'SELECT a'; "
                "CREATE FUNCTION %1.nada() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN "
                "NEW; END'; CREATE TRIGGER pedidos_gat BEFORE INSERT ON %1.pedidos FOR EACH ROW "
                "EXECUTE FUNCTION %1.nada(); "
                "CREATE VIEW %1.vw_cli AS SELECT codcli, nomcli FROM %1.zm_cli; "
                "CREATE MATERIALIZED VIEW %1.mv_cli AS SELECT count(*) AS n FROM %1.zm_cli; "
                "CREATE SEQUENCE %1.seq_ped; "
                "CREATE TABLE %1.vendas (dia date NOT NULL, valor int) PARTITION BY RANGE (dia); "
                "CREATE TABLE %1.vendas_2026 PARTITION OF %1.vendas FOR VALUES FROM "
                "('2026-01-01') TO ('2027-01-01'); "
                "INSERT INTO %1.zm_cli SELECT g, 'cliente ' || g, 'Cidade' FROM "
                "generate_series(1, 300) g; "
                "INSERT INTO %1.pedidos SELECT g, 1 + g % 300, g FROM generate_series(1, 3000) "
                "g; ANALYZE %1.zm_cli; ANALYZE %1.pedidos; "
                "CREATE SCHEMA \"%2\"; CREATE TABLE \"%2\".\"Tabela Mista\" (\"Código\" int "
                "PRIMARY KEY, \"Nome\" text); INSERT INTO \"%2\".\"Tabela Mista\" VALUES (1, "
                "'um'), (2, 'dois'); "
                "GRANT USAGE ON SCHEMA %1, \"%2\" TO \"%3\"; GRANT ALL ON ALL TABLES IN SCHEMA "
                "%1, \"%2\" TO \"%3\"")
                .arg(schema, mixed, pg.user));
        // Two aliases to the same server and database: PGTESTE uses the PostgreSQL driver directly
        // and ODBCPG goes through the ODBC driver.
        useAliases(QStringLiteral("[PGTESTE]\nDRIVER=PostgreSQL\nHOST=%1\nPORT=%2\nDATABASE=%3\n"
                                  "[ODBCPG]\nDRIVER=ODBC\nODBC DRIVER=PostgreSQL Unicode\n"
                                  "ODBC OPTIONS=Server=%1;Port=%2;Database=%3\n")
                       .arg(pg.host)
                       .arg(pg.port)
                       .arg(pg.database));
        startWith({});
    }
    // Only when the admin connection exists. The main connection is closed first so no lock or
    // open transaction of the application's session can hold up the DROP ... CASCADE.
    void TearDown() override {
        if (admin) {
            closeMainConnection();
            admin->exec(
                QStringLiteral("DROP SCHEMA IF EXISTS %1, \"%2\" CASCADE").arg(schema, mixed));
        }
        PgMainWindowFixture::TearDown();
    }
    // Connects through runCommand and prints any dialog messages on failure, then shows the dock
    // and waits for the first level of the tree to be read.
    void login(const QString& alias = QStringLiteral("PGTESTE")) {
        ui().DBGeral->setLogin(LoginParams::forAlias(alias, pg.user, pg.password));
        ASSERT_TRUE(runCommand([this] { ui().DBGeral->setConnected(true); }))
            << dlg().messages().join(QLatin1Char('\n')).toStdString();
        dock().setShown(true);
        ASSERT_TRUE(tree().settle());
    }
    BrowserDock& dock() { return probe().browser(); }
    // A fresh Tree each call, wrapping whatever dock the probe currently returns.
    Tree tree() { return Tree(dock()); }
    SqlEditor& editor() { return *main().currentEditor(); }
    // The main session as the server sees it, while its transaction is open.
    QString mainSession() {
        // Finds the application's session by its open transaction and the RowExclusiveLock its
        // insert took on zm_cli. State, transaction start and last query are joined into one
        // string, so a new statement or a new transaction on that session changes the result. It
        // is empty when no such session exists.
        return admin->exec(
            QStringLiteral("SELECT state || ' ' || xact_start || ' ' || query FROM "
                           "pg_stat_activity WHERE usename = '%1' AND state LIKE 'idle in "
                           "transaction%%' AND pid IN (SELECT pid FROM pg_locks WHERE relation = "
                           "'%2.zm_cli'::regclass AND mode = 'RowExclusiveLock')")
                .arg(pg.user, schema));
    }
    // Runs on the admin connection, so rows the application has not committed are not counted.
    QString count(const QString& table) {
        return admin->exec(QStringLiteral("SELECT count(*) FROM %1.%2").arg(schema, table));
    }

    QString suffix, schema, mixed;
};

} // namespace

TEST_F(BrowserPg, TheTreeShowsBothSchemasAndTheirObjectsWhileTheTransactionStaysAsItWas) {
    // Shown by the toolbar button; remembered for the next start.
    EXPECT_FALSE(dock().isVisible());
    // Looked up by object name, since the test clicks the real toolbar button.
    auto* button = main().findChild<QToolButton*>(QStringLiteral("btObjetos"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Objetos do banco. (F8)");
    // The window grows by the panel (as far as the screen allows) and gives
    // it back, so the toolbar keeps its width.
    const int designWidth = main().width();
    button->click();
    EXPECT_TRUE(dock().isVisible());
    EXPECT_TRUE(button->isChecked());
    EXPECT_GT(main().width(), designWidth);
    button->click();
    EXPECT_FALSE(dock().isVisible());
    EXPECT_EQ(main().width(), designWidth);
    button->click();
    EXPECT_TRUE(dock().isVisible());
    // With no connection the top level of the tree has no rows.
    EXPECT_EQ(tree().labels({}), QStringList()) << "nothing without a connection";

    // The user's transaction, with a row of its own, open while the browser reads.
    ui().DBGeral->setLogin(LoginParams::forAlias(QStringLiteral("PGTESTE"), pg.user, pg.password));
    ASSERT_TRUE(runCommand([this] { ui().DBGeral->setConnected(true); }));
    editor().setText(
        QStringLiteral("insert into %1.zm_cli values (9999, 'novo', null)").arg(schema));
    // The insert leaves a transaction open, which InTransaction confirms; the browser then reads
    // while it is open.
    ASSERT_TRUE(runCommand([this] { main().btExecClick(); }));
    ASSERT_TRUE(ui().DBGeral->InTransaction());
    const QString before = mainSession();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(tree().settle());

    const QStringList schemas = tree().labels({});
    EXPECT_TRUE(schemas.contains(schema));
    EXPECT_TRUE(schemas.contains(mixed));
    // Only user schemas are listed; the system catalogue is left out.
    EXPECT_FALSE(schemas.contains(QStringLiteral("pg_catalog")));
    const QModelIndex s = tree().open({}, schema);
    // The folders come in this fixed order, and "Procedimentos" appears even though the schema has
    // none.
    EXPECT_EQ(tree().labels(s), QStringList({"Tabelas", "Views", "Views materializadas",
                                             "Sequências", "Funções", "Procedimentos"}));
    const QModelIndex tables = tree().open(s, QStringLiteral("Tabelas"));
    // Tables are listed by name; the partition vendas_2026 is not at this level but under its
    // parent table.
    EXPECT_EQ(tree().labels(tables), QStringList({"pedidos", "vendas", "zm_cli"}))
        << "the partition shows under its table";
    EXPECT_EQ(tree().labels(tables, 1), QStringList({"", "particionada", ""}));
    const QModelIndex vendas = tree().open(tables, QStringLiteral("vendas"));
    const QModelIndex parts = tree().open(vendas, QStringLiteral("Partições"));
    EXPECT_EQ(tree().labels(parts), QStringList({"vendas_2026"}));
    EXPECT_EQ(tree().labels(tree().open(s, QStringLiteral("Views"))), QStringList({"vw_cli"}));
    EXPECT_EQ(tree().labels(tree().open(s, QStringLiteral("Views materializadas"))),
              QStringList({"mv_cli"}));
    EXPECT_EQ(tree().labels(tree().open(s, QStringLiteral("Sequências"))),
              QStringList({"seq_ped"}));
    EXPECT_EQ(tree().labels(tree().open(s, QStringLiteral("Funções"))),
              QStringList({"conta(a integer, b text)", "nada()"}));

    // A table's columns, keys, indexes and triggers.
    const QModelIndex cli = tree().open(tables, QStringLiteral("zm_cli"));
    const QModelIndex columns = tree().open(cli, QStringLiteral("Colunas"));
    // Columns keep table order rather than name order, and the label is the bare name, with no
    // quotes even for "Cid Cli".
    EXPECT_EQ(tree().labels(columns), QStringList({"codcli", "nomcli", "Cid Cli"}));
    // Details are type, then NOT NULL, PK and the DEFAULT in the server's own rendering of it.
    EXPECT_EQ(tree().labels(columns, 1),
              QStringList({"integer, NOT NULL, PK", "text, NOT NULL, DEFAULT 'sem nome'::text",
                           "character varying(30)"}));
    const QModelIndex pedidos = tree().open(tables, QStringLiteral("pedidos"));
    const QModelIndex keys = tree().open(pedidos, QStringLiteral("Chaves e restrições"));
    // pedidos has only a foreign key, shown in column 1 with the referenced table qualified by
    // schema.
    EXPECT_EQ(
        tree().labels(keys, 1),
        QStringList(
            {QStringLiteral("FOREIGN KEY (codcli) REFERENCES %1.zm_cli(codcli)").arg(schema)}));
    const QModelIndex indexes = tree().open(pedidos, QStringLiteral("Índices"));
    EXPECT_EQ(tree().labels(indexes), QStringList({"pedidos_cli"}));
    EXPECT_EQ(tree().labels(tree().open(pedidos, QStringLiteral("Gatilhos"))),
              QStringList({"pedidos_gat"}));

    // The mixed-case schema and table.
    const QModelIndex mixedTables = tree().path({mixed, QStringLiteral("Tabelas")});
    EXPECT_EQ(tree().labels(mixedTables), QStringList({"Tabela Mista"}));

    // The filter narrows the objects of every folder; clearing it shows them again.
    dock().filterEdit().setText(QStringLiteral("CLI"));
    EXPECT_EQ(tree().labels(tables), QStringList({"zm_cli"}));
    EXPECT_EQ(tree().labels(s).size(), 6) << "folders stay";
    dock().filterEdit().clear();
    EXPECT_EQ(tree().labels(tables).size(), 3);

    // Reading touched neither the transaction nor its session.
    EXPECT_EQ(mainSession(), before);
    EXPECT_EQ(count(QStringLiteral("zm_cli")), "300");
    EXPECT_TRUE(ui().DBGeral->InTransaction());
    // Discards row 9999 so it does not stay in the table for later checks.
    runCommand([this] { main().btRollbackClick(); });

    // "Atualizar" reads again from the first level.
    runCommand([this] { dock().refresh(); });
    ASSERT_TRUE(tree().settle());
    EXPECT_TRUE(tree().labels({}).contains(schema));
    EXPECT_EQ(tree().labels(tree().find({}, schema)), QStringList());

    // Logging out empties the tree.
    ASSERT_TRUE(runCommand([this] { ui().DBGeral->setConnected(false); }));
    EXPECT_EQ(tree().labels({}), QStringList());
    // No dialog message was raised at any point of the run.
    EXPECT_TRUE(dlg().messages().isEmpty()) << dlg().messages().join('\n').toStdString();
}

TEST_F(BrowserPg, ActionsOpenInsertCopyDescribeAndCount) {
    login();
    const QModelIndex mixedTable =
        tree().path({mixed, QStringLiteral("Tabelas"), QStringLiteral("Tabela Mista")});
    ASSERT_TRUE(mixedTable.isValid());
    tree().choose(mixedTable);
    // Both parts are quoted: the schema has a capital letter and the table name has a space.
    const QString quoted = QStringLiteral("\"%1\".\"Tabela Mista\"").arg(mixed);

    // Copy and insert take the name as the server reads it.
    runCommand([this] { dock().copyName(); });
    EXPECT_EQ(QApplication::clipboard()->text(), quoted);
    // The two spaces after "from" leave room for the name. Position 14 falls between them (s=0 ...
    // the first space=13), so the insert yields "from " + name + " where".
    editor().setText(QStringLiteral("select * from  where 1 = 1"));
    QTextCursor at = editor().textCursor();
    at.setPosition(14);
    editor().setTextCursor(at);
    runCommand([this] { dock().insertName(); });
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("select * from %1 where 1 = 1").arg(quoted));
    // Only the column's own name is copied, quoted because of its non-ASCII letter.
    const QModelIndex column =
        tree().find(tree().open(mixedTable, QStringLiteral("Colunas")), QStringLiteral("Código"));
    tree().choose(column);
    runCommand([this] { dock().copyName(); });
    EXPECT_EQ(QApplication::clipboard()->text(), "\"Código\"");

    // Enter opens a new tab reading the table, run as Ctrl+E runs it.
    tree().choose(mixedTable);
    // Enter on a table adds one tab whose editor holds SELECT * FROM and the quoted name, and runs
    // it. The two rows are those inserted in SetUp.
    const int tabs = ui().Pages->count();
    dock().tree().setFocus();
    QTest::keyClick(&dock().tree(), Qt::Key_Return);
    EXPECT_EQ(ui().Pages->count(), tabs + 1);
    EXPECT_EQ(editor().toPlainText(), QStringLiteral("SELECT * FROM ") + quoted);
    ASSERT_TRUE(probe().query()->Active());
    EXPECT_EQ(probe().query()->RecordCount(), 2);

    // The table's definition, as the server describes it, in a tab of its own.
    const QModelIndex pedidos =
        tree().path({schema, QStringLiteral("Tabelas"), QStringLiteral("pedidos")});
    tree().choose(pedidos);
    runCommand([this] { dock().showDefinition(); });
    // The definition arrives after the command returns, so the test waits for the dock to settle
    // before reading the editor.
    ASSERT_TRUE(tree().settle());
    const QString ddl = editor().toPlainText();
    // The DDL starts with the qualified CREATE TABLE with each column indented by four spaces, and
    // also carries the table's foreign key, index and trigger.
    EXPECT_TRUE(ddl.startsWith(
        QStringLiteral("CREATE TABLE %1.pedidos (\n    numero integer,").arg(schema)))
        << ddl.toStdString();
    EXPECT_TRUE(ddl.contains(
        QStringLiteral("FOREIGN KEY (codcli) REFERENCES %1.zm_cli(codcli)").arg(schema)))
        << ddl.toStdString();
    EXPECT_TRUE(ddl.contains(QStringLiteral("CREATE INDEX pedidos_cli ON %1.pedidos USING btree "
                                            "(codcli);")
                                 .arg(schema)))
        << ddl.toStdString();
    EXPECT_TRUE(ddl.contains(QStringLiteral("CREATE TRIGGER pedidos_gat"))) << ddl.toStdString();
    tree().choose(
        tree().find(tree().path({schema, QStringLiteral("Tabelas")}), QStringLiteral("vendas")));
    runCommand([this] { dock().showDefinition(); });
    ASSERT_TRUE(tree().settle());
    // A partitioned table's definition ends with its PARTITION BY clause.
    EXPECT_TRUE(editor().toPlainText().contains(QStringLiteral(") PARTITION BY RANGE (dia);")))
        << editor().toPlainText().toStdString();
    tree().choose(
        tree().find(tree().path({schema, QStringLiteral("Views")}), QStringLiteral("vw_cli")));
    runCommand([this] { dock().showDefinition(); });
    ASSERT_TRUE(tree().settle());
    // Views come back as CREATE OR REPLACE VIEW with the server's deparsed query, whose columns
    // are qualified by table.
    EXPECT_TRUE(editor().toPlainText().startsWith(
        QStringLiteral("CREATE OR REPLACE VIEW %1.vw_cli AS\nSELECT zm_cli.codcli,").arg(schema)))
        << editor().toPlainText().toStdString();
    // The function is found by its label, argument list included.
    tree().choose(tree().find(tree().path({schema, QStringLiteral("Funções")}),
                              QStringLiteral("conta(a integer, b text)")));
    runCommand([this] { dock().showDefinition(); });
    ASSERT_TRUE(tree().settle());
    EXPECT_TRUE(editor().toPlainText().contains(
        QStringLiteral("CREATE OR REPLACE FUNCTION %1.conta(a integer, b text)").arg(schema)))
        << editor().toPlainText().toStdString();

    // Counting the rows.
    tree().choose(
        tree().find(tree().path({schema, QStringLiteral("Tabelas")}), QStringLiteral("pedidos")));
    // Cleared so the only message checked is the count's own.
    dlg().clear();
    runCommand([this] { dock().countRows(); });
    ASSERT_TRUE(tree().settle());
    // 3000 rows are shown as "3.000", with a dot grouping the thousands, after the qualified table
    // name.
    EXPECT_EQ(dlg().messages(),
              QStringList({QStringLiteral("%1.pedidos: 3.000 linha(s).").arg(schema)}));
}

// A count the server holds up (another session locks the table): Esc
// cancels it; logging out while it waits ends it too and empties the tree.
TEST_F(BrowserPg, ACountWaitingOnTheServerIsCancelledByEscAndByLoggingOut) {
    login();
    const QModelIndex cli =
        tree().path({schema, QStringLiteral("Tabelas"), QStringLiteral("zm_cli")});
    tree().choose(cli);
    // The admin session begins a transaction and holds an ACCESS EXCLUSIVE lock on zm_cli, so the
    // count's SELECT queues behind it. The lock stays until the ROLLBACK near the end.
    admin->exec(QStringLiteral("BEGIN; LOCK TABLE %1.zm_cli IN ACCESS EXCLUSIVE MODE").arg(schema));
    // Counts ungranted locks on zm_cli. "1" means the count is queued on the server, and "0" means
    // that query is gone.
    const auto waiting = [this] {
        return admin->exec(QStringLiteral("SELECT count(*) FROM pg_locks WHERE relation = "
                                          "'%1.zm_cli'::regclass AND NOT granted")
                               .arg(schema));
    };
    dlg().clear();
    runCommand([this] { dock().countRows(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting() == "1"; }, kStateTimeoutMs));
    // While the count waits, the status label names the table and the cancel button is shown.
    EXPECT_TRUE(dock().statusLabel().text().startsWith("Contando as linhas de zm_cli"));
    EXPECT_TRUE(dock().findChild<QPushButton*>(QStringLiteral("btCancelarContagem"))->isVisible());
    // Other commands go on meanwhile: the tree is on its own connection.
    const QModelIndex pedidos =
        tree().path({schema, QStringLiteral("Tabelas"), QStringLiteral("pedidos")});
    // pedidos is not locked, so its columns can still be read while the count on zm_cli is stuck.
    EXPECT_EQ(tree().labels(tree().open(pedidos, QStringLiteral("Colunas"))).size(), 3);
    dock().tree().setFocus();
    // Esc on the tree cancels the waiting count. The server drops the query (waiting goes to "0")
    // and no message dialog is shown.
    QTest::keyClick(&dock().tree(), Qt::Key_Escape);
    ASSERT_TRUE(tree().settle());
    EXPECT_EQ(dock().statusLabel().text(), "Cancelado.");
    EXPECT_EQ(waiting(), "0");
    EXPECT_TRUE(dlg().messages().isEmpty());

    // A second count, this time ended by logging out while it waits on the lock.
    runCommand([this] { dock().countRows(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting() == "1"; }, kStateTimeoutMs));
    ASSERT_TRUE(runCommand([this] { ui().DBGeral->setConnected(false); }));
    EXPECT_EQ(tree().labels({}), QStringList());
    // The dock has nothing pending right after logout, while the server may take a moment to stop
    // the query, hence the wait below.
    EXPECT_EQ(dock().pending(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return waiting() == "0"; }, kStateTimeoutMs))
        << "the server stopped the count";
    // Releases the lock, then pumps events briefly so any late error from the cancelled count
    // would reach the dialog list before it is checked.
    admin->exec(QStringLiteral("ROLLBACK"));
    MainWindowFixture::pump(50);
    EXPECT_TRUE(dlg().messages().isEmpty()) << dlg().messages().join('\n').toStdString();
}

TEST_F(BrowserPg, ThroughPsqlOdbcTheTreeReadsThePostgreSQLCatalogue) {
    // Through ODBC the labels, details and quoting must match those of the direct driver.
    login(QStringLiteral("ODBCPG"));
    const QModelIndex table =
        tree().path({mixed, QStringLiteral("Tabelas"), QStringLiteral("Tabela Mista")});
    ASSERT_TRUE(table.isValid());
    const QModelIndex columns = tree().open(table, QStringLiteral("Colunas"));
    EXPECT_EQ(tree().labels(columns), QStringList({"Código", "Nome"}));
    EXPECT_EQ(tree().labels(columns, 1), QStringList({"integer, NOT NULL, PK", "text"}));
    tree().choose(table);
    runCommand([this] { dock().copyName(); });
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("\"%1\".\"Tabela Mista\"").arg(mixed));
}

// The plan of a join drawn as a tree with its costliest step marked; a
// measured plan of a DELETE leaves the rows, inside the user's transaction
// and outside one.
TEST_F(BrowserPg, ThePlanOfAJoinAndAMeasuredDeleteThatChangesNothing) {
    login();
    // Three statements. "select 1;\n" takes positions 0 to 9, so position 20 falls inside the
    // second statement, the join, whose plan is expected.
    editor().setText(QStringLiteral("select 1;\nselect c.nomcli, sum(p.valor) from %1.pedidos p "
                                    "join %1.zm_cli c on c.codcli = p.codcli group by c.nomcli;\n"
                                    "select 2")
                         .arg(schema));
    QTextCursor at = editor().textCursor();
    at.setPosition(20);
    editor().setTextCursor(at);
    // The handler runs when the plan dialog opens. It keeps a copy of the plan and returns 0 as
    // the dialog's result.
    QueryPlan shown;
    dlg().run([&](QDialog& d) {
        auto& view = dynamic_cast<PlanView&>(d);
        shown = view.plan();
        EXPECT_GT(view.tree().topLevelItemCount(), 0);
        return 0;
    });
    ASSERT_TRUE(runCommand([this] { main().PlanoClick(); }));
    const QString text = shown.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Hash Join"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("em pedidos p"))) << text.toStdString();
    // The plain plan marks its costliest step and is not measured.
    EXPECT_TRUE(text.contains(QStringLiteral("<== mais custoso"))) << text.toStdString();
    EXPECT_FALSE(shown.analyzed);

    // Runs the measured delete once with no transaction open and once inside a transaction the
    // user started.
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "inside the user's transaction" : "outside a transaction");
        if (inTransaction) {
            // The user's own change, which opens the transaction and must survive the measured
            // plan.
            editor().setText(
                QStringLiteral("update %1.zm_cli set nomcli = 'mudou' where codcli = 1")
                    .arg(schema));
            ASSERT_TRUE(runCommand([this] { main().btExecClick(); }));
            ASSERT_TRUE(ui().DBGeral->InTransaction());
        }
        editor().setText(QStringLiteral("delete from %1.pedidos").arg(schema));
        dlg().clear();
        QueryPlan measured;
        // analyze() runs the measured plan from inside the dialog, and answer(mrYes) confirms the
        // data-change warning shown before it.
        dlg()
            .run([&](QDialog& d) {
                auto& view = dynamic_cast<PlanView&>(d);
                view.analyze();
                measured = view.plan();
                return 0;
            })
            .answer(mrYes);
        ASSERT_TRUE(runCommand([this] { main().PlanoClick(); }));
        EXPECT_TRUE(measured.analyzed);
        EXPECT_TRUE(measured.text().contains(QStringLiteral("Delete")))
            << measured.text().toStdString();
        // Exactly one warning is asked per run, and the 3000 rows of pedidos are all still there
        // afterwards.
        const auto warned = dlg().askedOf(QStringLiteral("messageDlg"));
        ASSERT_EQ(warned.size(), 1);
        EXPECT_TRUE(warned[0].text.startsWith("O comando pode alterar dados."))
            << warned[0].text.toStdString();
        EXPECT_EQ(count(QStringLiteral("pedidos")), "3000");
        // The transaction state is left as it was: closed outside, still open inside.
        EXPECT_EQ(ui().DBGeral->InTransaction(), inTransaction);
    }
    // The user's own change is still there, in the transaction.
    editor().setText(QStringLiteral("select nomcli from %1.zm_cli where codcli = 1").arg(schema));
    ASSERT_TRUE(runCommand([this] { main().btExecClick(); }));
    EXPECT_EQ(probe().query()->FieldByName(QStringLiteral("nomcli"))->AsString(), "mudou");
    runCommand([this] { main().btRollbackClick(); });
}

namespace {

// A database of 20,000 tables, made for the test and dropped after it.
class BrowserBig : public PgMainWindowFixture {
protected:
    void SetUp() override {
        PgMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Lower case so the unquoted database name reads the same after the server folds it.
        database = QStringLiteral("big_") + uniqueSuffix().toLower();
        admin->exec(QStringLiteral("CREATE DATABASE %1").arg(database));
        // A second admin connection, opened on the new database with superuser credentials from
        // the environment.
        big = std::make_unique<PgAdmin>(
            PgTestServer{pg.host, pg.port, qEnvironmentVariable("VANTELO_PG_SUPERUSER"),
                         qEnvironmentVariable("VANTELO_PG_SUPERPASSWORD"), database});
        // In steps, so no transaction holds 20,000 locks.
        for (int from = 1; from <= 20000; from += 1000)
            big->exec(QStringLiteral("DO $$BEGIN FOR i IN %1..%2 LOOP EXECUTE "
                                     "format('CREATE TABLE public.t%s (id int)', i); END LOOP; "
                                     "END$$")
                          .arg(from)
                          .arg(from + 999));
        useAliases(QStringLiteral("[PGBIG]\nDRIVER=PostgreSQL\nHOST=%1\nPORT=%2\nDATABASE=%3\n")
                       .arg(pg.host)
                       .arg(pg.port)
                       .arg(database));
        startWith({});
    }
    void TearDown() override {
        // Releases the connection to the big database first, so it no longer holds a session
        // there.
        big.reset();
        if (admin) {
            closeMainConnection();
            // Tears down the main window, then drops the database with FORCE to end any session
            // still in it. This branch releases admin and returns without calling
            // PgMainWindowFixture::TearDown.
            MainWindowFixture::TearDown();
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
            admin.reset();
            return;
        }
        PgMainWindowFixture::TearDown();
    }
    QString database;
    std::unique_ptr<PgAdmin> big;
};

} // namespace

TEST_F(BrowserBig, ASchemaOfTwentyThousandTablesOpensAndFilters) {
    ui().DBGeral->setLogin(LoginParams::forAlias(QStringLiteral("PGBIG"), pg.user, pg.password));
    ASSERT_TRUE(runCommand([this] { ui().DBGeral->setConnected(true); }));
    BrowserDock& dock = probe().browser();
    dock.setShown(true);
    Tree tree(dock);
    ASSERT_TRUE(tree.settle());
    const QModelIndex tables = tree.path({QStringLiteral("public"), QStringLiteral("Tabelas")});
    // All 20,000 tables are rows of the model under the one folder.
    ASSERT_EQ(dock.model().rowCount(tables), 20000);
    // Names are ordered as text, so the last of t1..t20000 is t9999, which sorts after t999 and
    // t20000.
    dock.tree().scrollTo(dock.model().index(19999, 0, tables));
    EXPECT_EQ(dock.model().index(19999, 0, tables).data().toString(), "t9999");
    // The filter matches t1999 and t19990..t19999, 11 tables in all.
    dock.filterEdit().setText(QStringLiteral("t1999"));
    EXPECT_EQ(tree.labels(tables).size(), 11);
    // A table kept by the filter can still be opened down to its columns.
    EXPECT_EQ(tree.labels(tree.open(tree.open(tables, QStringLiteral("t19990")),
                                    QStringLiteral("Colunas"))),
              QStringList({"id"}));
}

namespace {

class BrowserSqlite : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // The file lives in the temporary directory and goes when m_dir is destroyed.
        const QString file = QDir(m_dir.path()).filePath(QStringLiteral("loja.db"));
        {
            // A named connection in an inner scope, so db and q are destroyed before
            // removeDatabase, which Qt requires of a connection still referenced.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("preparo"));
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // "Pedidos" is created quoted with a capital and "cid cli" with a space, so the
            // quoting rules for SQLite are exercised.
            for (const char* sql :
                 {"CREATE TABLE zm_cli (codcli INTEGER PRIMARY KEY, nomcli TEXT NOT NULL DEFAULT "
                  "'x', \"cid cli\" TEXT)",
                  "CREATE TABLE \"Pedidos\" (numero INTEGER, codcli INTEGER REFERENCES "
                  "zm_cli(codcli))",
                  "CREATE INDEX ped_cli ON \"Pedidos\"(codcli)",
                  "CREATE TRIGGER ped_gat AFTER INSERT ON \"Pedidos\" BEGIN SELECT 1; END",
                  "CREATE VIEW vw_cli AS SELECT codcli FROM zm_cli",
                  "INSERT INTO zm_cli (codcli, nomcli) VALUES (1, 'a'), (2, 'b')"})
                ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("preparo"));
        // The alias points the application at the file just prepared.
        useAliases(QStringLiteral("[LOJA]\nDRIVER=SQLITE\nPATH=%1\n").arg(file));
        startWith({});
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(BrowserSqlite, TheTreeDefinitionCountAndPlanOfAnSqliteFile) {
    ui().DBGeral->setLogin(
        LoginParams::forAlias(QStringLiteral("LOJA"), QStringLiteral("suporte"), QString()));
    ASSERT_TRUE(runCommand([this] { ui().DBGeral->setConnected(true); }));
    // A transaction is opened before browsing; it is checked near the end to show the browser's
    // reads did not end it.
    ui().DBGeral->StartTransaction();
    BrowserDock& dock = probe().browser();
    dock.setShown(true);
    Tree tree(dock);
    ASSERT_TRUE(tree.settle());
    // SQLite shows the single schema "main" with only the tables and views folders.
    EXPECT_EQ(tree.labels({}), QStringList({"main"}));
    EXPECT_EQ(tree.labels(tree.open({}, QStringLiteral("main"))),
              QStringList({"Tabelas", "Views"}));
    const QModelIndex tables = tree.path({QStringLiteral("main"), QStringLiteral("Tabelas")});
    EXPECT_EQ(tree.labels(tables), QStringList({"Pedidos", "zm_cli"}));
    const QModelIndex cli = tree.open(tables, QStringLiteral("zm_cli"));
    // SQLite details keep the declared type and DEFAULT as written. codcli gets PK with no NOT
    // NULL, since none was declared.
    EXPECT_EQ(tree.labels(tree.open(cli, QStringLiteral("Colunas")), 1),
              QStringList({"INTEGER, PK", "TEXT, NOT NULL, DEFAULT 'x'", "TEXT"}));
    const QModelIndex pedidos = tree.open(tables, QStringLiteral("Pedidos"));
    EXPECT_EQ(tree.labels(tree.open(pedidos, QStringLiteral("Chaves e restrições")), 1),
              QStringList({"FOREIGN KEY (codcli) REFERENCES zm_cli(codcli)"}));
    EXPECT_EQ(tree.labels(tree.open(pedidos, QStringLiteral("Índices"))), QStringList({"ped_cli"}));
    EXPECT_EQ(tree.labels(tree.open(pedidos, QStringLiteral("Gatilhos"))),
              QStringList({"ped_gat"}));

    tree.choose(pedidos);
    runCommand([&] { dock.copyName(); });
    EXPECT_EQ(QApplication::clipboard()->text(), "Pedidos") << "SQLite folds no case";
    runCommand([&] { dock.showDefinition(); });
    ASSERT_TRUE(tree.settle());
    const QString ddl = main().currentEditor()->toPlainText();
    EXPECT_TRUE(ddl.startsWith(QStringLiteral("CREATE TABLE \"Pedidos\""))) << ddl.toStdString();
    EXPECT_TRUE(ddl.contains(QStringLiteral("CREATE INDEX ped_cli"))) << ddl.toStdString();
    EXPECT_TRUE(ddl.contains(QStringLiteral("CREATE TRIGGER ped_gat"))) << ddl.toStdString();
    tree.choose(tree.find(tables, QStringLiteral("zm_cli")));
    runCommand([&] { dock.countRows(); });
    ASSERT_TRUE(tree.settle());
    // The count has no schema prefix, and 2 has no thousands separator.
    EXPECT_EQ(dlg().messages(), QStringList({"zm_cli: 2 linha(s)."}));

    main().currentEditor()->setText(QStringLiteral(
        "select * from \"Pedidos\" p join zm_cli c on c.codcli = p.codcli where p.codcli = 1"));
    QueryPlan shown;
    dlg().run([&](QDialog& d) {
        shown = dynamic_cast<PlanView&>(d).plan();
        return 0;
    });
    ASSERT_TRUE(runCommand([this] { main().PlanoClick(); }));
    // The plan names the search of p through the index ped_cli for p.codcli = 1.
    EXPECT_TRUE(shown.text().contains(QStringLiteral("SEARCH p USING INDEX ped_cli")))
        << shown.text().toStdString();
    // Still inside the transaction opened at the start, which is then rolled back.
    EXPECT_TRUE(ui().DBGeral->InTransaction());
    ui().DBGeral->Rollback();
}

namespace {
// Gives one string per row, with an empty one where the cell has no item, so the list length
// always equals the row count.
QStringList gridColumn(QTableWidget& grid, int c) {
    QStringList out;
    for (int r = 0; r < grid.rowCount(); ++r)
        out << (grid.item(r, c) ? grid.item(r, c)->text() : QString());
    return out;
}
} // namespace

// The structure page adds nullability, default and key to the result's
// columns where the server tells, and stays as designed where it does not.
TEST_F(BrowserPg, TheStructurePageTellsNullabilityDefaultAndKey) {
    login();
    QTableWidget& grid = *ui().grdStru;
    // An ASSERT inside this lambda returns only from the lambda, not from the test. The wait on
    // pending covers the structure details, which arrive through the dock after the query has run.
    const auto run = [&](const QString& sql) {
        editor().setText(sql);
        ASSERT_TRUE(runCommand([this] { main().btExecClick(); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dock().pending() == 0; }, kStateTimeoutMs));
    };
    run(QStringLiteral("select * from %1.zm_cli").arg(schema));
    // Six columns when the server tells details: 3 is nullability, 4 is default and 5 is key.
    ASSERT_EQ(grid.columnCount(), 6);
    EXPECT_EQ(gridColumn(grid, 0), QStringList({"codcli", "nomcli", "Cid Cli"}));
    EXPECT_EQ(gridColumn(grid, 3), QStringList({"NOT NULL", "NOT NULL", "NULL"}));
    EXPECT_EQ(gridColumn(grid, 4), QStringList({"", "'sem nome'::text", ""}));
    EXPECT_EQ(gridColumn(grid, 5), QStringList({"PK", "", ""}));
    // The grid is 300 wider than its designed 313, and the clipboard button keeps 15 pixels to its
    // right (628 - 613 = 15, 328 - 313 = 15).
    EXPECT_EQ(grid.width(), 613);
    EXPECT_EQ(ui().btClipboard->x(), 628);

    // A join: each column from its own table; a computed one without details.
    run(QStringLiteral("select p.numero, c.nomcli, p.valor * 2 as dobro from %1.pedidos p join "
                       "%1.zm_cli c using (codcli) limit 1")
            .arg(schema));
    ASSERT_EQ(grid.columnCount(), 6);
    // p.numero is nullable, c.nomcli is NOT NULL, and the computed dobro gets no detail.
    EXPECT_EQ(gridColumn(grid, 3), QStringList({"NULL", "NOT NULL", ""}));

    // Nothing the server can tell: the page as designed.
    run(QStringLiteral("select 1 as um"));
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.width(), 313);
    EXPECT_EQ(ui().btClipboard->x(), 328);
}

TEST_F(BrowserSqlite, TheStructurePageTellsNullabilityDefaultAndKey) {
    ui().DBGeral->setLogin(
        LoginParams::forAlias(QStringLiteral("LOJA"), QStringLiteral("suporte"), QString()));
    ASSERT_TRUE(runCommand([this] { ui().DBGeral->setConnected(true); }));
    // Written in upper case, which SQLite still resolves to zm_cli; rows follow the select list,
    // nomcli first.
    main().currentEditor()->setText(QStringLiteral("select nomcli, codcli from ZM_CLI"));
    ASSERT_TRUE(runCommand([this] { main().btExecClick(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe().browser().pending() == 0; }, kStateTimeoutMs));
    QTableWidget& grid = *ui().grdStru;
    ASSERT_EQ(grid.columnCount(), 6);
    EXPECT_EQ(gridColumn(grid, 3), QStringList({"NOT NULL", "NULL"}));
    EXPECT_EQ(gridColumn(grid, 4), QStringList({"'x'", ""}));
    EXPECT_EQ(gridColumn(grid, 5), QStringList({"", "PK"}));
}
