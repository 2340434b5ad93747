// Aliases, the DEMO database, connecting, errors without secrets, transactions.
#include "enginefixture.h"

#include "engine/demodatabase.h"
#include "engine/engineerror.h"
#include "support/qtprinters.h"
#include "support/unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

// The session's alias names must come back in the order of their sections, and the driver names
// are compared by position against that same list. Both lists must stay the same length and
// aligned: ODBCPG and ODBCLITE both report ODBC, and ORA reports ORACLE.
TEST_F(EngineDb, AliasesInFileOrderWithTheirDrivers) {
    EXPECT_EQ(session->GetAliasNames(), QStringList({"PG", "LITE", "ODBCPG", "ODBCLITE", "ORA"}));
    const QStringList drivers = {"PostgreSQL", "SQLITE", "ODBC", "ODBC", "ORACLE"};
    for (int i = 0; i < drivers.size(); ++i)
        EXPECT_EQ(session->GetAliasDriverName(session->GetAliasNames()[i]), drivers[i]);
}

TEST_F(EngineDb, DemoIsCreatedOnFirstUseAndReadable) {
    const QString path = DemoDatabase::path();
    // The DEMO file is removed first, so that the checks below see it created by this test rather
    // than left over from an earlier run.
    QFile::remove(path);
    // The store is loaded with an empty path, yet the DEMO alias is still found by the database
    // below.
    Session demo(AliasStore::load(QString()));
    Database db;
    db.setSession(&demo);
    db.setAliasName("DEMO");
    Query q;
    q.setDatabase(&db);
    q.setSQL("select * from zm_cli");
    q.Open(); // opens the closed database itself
    EXPECT_TRUE(db.Connected());
    // The file exists only after the query opened the database, so it is made on the first connect
    // and not when the session or database object is built.
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_GE(q.RecordCount(), 5);
    EXPECT_EQ(q.FieldByName("NOMCLI")->AsString(), "Maria Aparecida dos Santos");
    // ZM_ARQ is written in upper case among lower-case names, so the lookup also checks that
    // SQLite matches table names without regard to case.
    for (const char* table : {"tp_cli", "zm_lay", "zm_dom", "zm_usu", "ZM_ARQ"}) {
        q.setSQL(QStringLiteral("select * from ") + table);
        q.Open();
        EXPECT_FALSE(q.IsEmpty()) << table;
    }
}

// A data folder the user may not write: the DEMO file cannot be made, and
// the message says where and the system's reason, in Portuguese.
TEST(DemoFile, AFolderThatMayNotBeWrittenGivesTheSystemsReason) {
    VANTELO_RUN_UNPRIVILEGED();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::ExeOwner));
    struct Case {
        QString file;
        QString message;
    };
    // This path is two levels below the locked folder. The first case therefore fails at making
    // the folder, with the system's exact reason. The second case puts demo.db straight into the
    // folder, which exists, so its failure comes from SQLite creating the file.
    const QString missing = QDir(home.path()).filePath(QStringLiteral("dados/vantelo"));
    const QList<Case> cases = {
        {missing + QStringLiteral("/demo.db"),
         QStringLiteral("Não foi possível criar a pasta %1: Permission denied").arg(missing)},
        {QDir(home.path()).filePath(QStringLiteral("demo.db")),
         QStringLiteral("Não foi possível criar a base de demonstração %1: ")
             .arg(QDir(home.path()).filePath(QStringLiteral("demo.db")))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        try {
            DemoDatabase::ensureCreated(c.file, QStringLiteral(":/demo/demo.sql"));
            ADD_FAILURE() << "the file cannot be made";
        } catch (const EngineError& e) {
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.what();
            // A message that ends in ": " is followed by SQLite's own reason, whose text is not
            // fixed. Only more than three further characters are required there; a folder failure
            // must match the message whole.
            if (c.message.endsWith(QLatin1String(": "))) // SQLite's reason follows
                EXPECT_GT(e.message().size(), c.message.size() + 3) << e.what();
            else
                EXPECT_EQ(e.message(), c.message);
        }
        // A failed creation must leave no file at all behind, not even an empty one.
        EXPECT_FALSE(QFileInfo::exists(c.file));
    }
    QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(EngineDb, WrongPasswordGivesTheServerMessageAndNoPassword) {
    // The password is random on each run, so a match found in a log can only come from this run.
    const QString secret =
        QStringLiteral("Wr0ngSecret-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    for (const char* alias : {"PG", "ODBCPG", "ORA"}) {
        auto db = connect(alias, false);
        LoginParams login = db->login();
        login.password = secret;
        db->setLogin(login);
        try {
            // setConnected(true) is what connects. A wrong password must throw, and the database
            // must stay disconnected afterwards.
            db->setConnected(true);
            ADD_FAILURE() << alias << ": a wrong password must fail";
        } catch (const EngineError& e) {
            EXPECT_TRUE(e.message().contains("password authentication failed"))
                << alias << e.what();
            // The error must carry the server's reason but must not echo the password that was
            // typed.
            EXPECT_FALSE(e.message().contains(secret)) << alias;
        }
        EXPECT_FALSE(db->Connected());
    }
    // VANTELO_PG_LOG names the server's log file. When it is unset or unreadable, the open fails
    // and the check is skipped without a failure.
    const QString log = QProcessEnvironment::systemEnvironment().value("VANTELO_PG_LOG");
    QFile f(log);
    if (f.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(f.readAll().contains(secret.toUtf8()));
    }
    // Nor in a driver's log files.
    for (const QFileInfo& fi :
         QDir(QDir::tempPath()).entryInfoList({"*odbc*.log", "mylog_*"}, QDir::Files)) {
        // ODBC driver logs in the temporary folder that match either pattern are searched for the
        // password too.
        QFile log(fi.filePath());
        if (log.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(log.readAll().contains(secret.toUtf8())) << fi.filePath().toStdString();
        }
    }
}

TEST_F(EngineDb, UnknownAliasNamesIt) {
    // The alias does not exist, so connecting must fail, and the error text must name the alias.
    auto db = connect("NOSUCH", false);
    try {
        db->setConnected(true);
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains("NOSUCH"));
    }
}

TEST_F(EngineDb, CommitKeepsAndRollbackDiscards) {
    admin("CREATE TABLE " + schema + ".tx (id int)");
    struct Target {
        const char* alias;
        QString table;
    } targets[] = {
        {"PG", schema + ".tx"}, {"ODBCPG", schema + ".tx"}, {"LITE", "tx"}, {"ODBCLITE", "tx"}};
    for (const Target& t : targets) {
        auto db = connect(t.alias);
        db->setTransIsolation(tiDirtyRead);
        Query q;
        q.setDatabase(db.get());
        if (QString(t.alias).contains("LITE")) {
            q.setSQL("CREATE TABLE IF NOT EXISTS tx (id int)");
            q.ExecSQL();
        }
        // The lambda reuses q: it replaces the SQL and reopens the query, then reads the single
        // count.
        auto count = [&] {
            q.setSQL("select count(*) from " + t.table);
            q.Open();
            return q.Fields(0)->AsInteger();
        };
        // Counts are taken relative to the start of each target because targets share tables. PG
        // leaves one row in schema.tx, so ODBCPG starts at 1 and must end at 2.
        const qlonglong before = count();
        EXPECT_FALSE(db->InTransaction());
        db->StartTransaction();
        EXPECT_TRUE(db->InTransaction()) << t.alias;
        q.setSQL("insert into " + t.table + " values (1)");
        q.ExecSQL();
        db->Rollback();
        EXPECT_FALSE(db->InTransaction());
        // The rolled-back insert of 1 must leave the count unchanged.
        EXPECT_EQ(count(), before) << t.alias;
        db->StartTransaction();
        q.setSQL("insert into " + t.table + " values (2)");
        q.ExecSQL();
        db->Commit();
        EXPECT_EQ(count(), before + 1) << t.alias;
    }
    // Each of the two targets on the server commits one row and rolls the other back, so the
    // server table holds exactly 2 rows.
    EXPECT_EQ(adminCount("select count(*) from " + schema + ".tx"), 2);
}

TEST_F(EngineDb, ACommitTheServerAnswersWithRollbackIsAnError) {
    admin("CREATE TABLE " + schema + ".tc (id int)");
    auto db = connect("PG");
    Query q;
    q.setDatabase(db.get());
    db->StartTransaction();
    q.setSQL("insert into " + schema + ".tc values (1)");
    q.ExecSQL();
    // A failure that bypasses the statement savepoints aborts the transaction.
    EXPECT_THROW(db->connection().execute("select 1/0"), EngineError);
    try {
        // PostgreSQL answers COMMIT in an aborted transaction with the tag ROLLBACK. The engine
        // must raise an error that says so instead of reporting success.
        db->Commit();
        ADD_FAILURE() << "the commit was reported as success";
    } catch (const EngineError& e) {
        EXPECT_TRUE(errorMessage(e).contains(QStringLiteral("ROLLBACK")))
            << errorMessage(e).toStdString();
    }
    EXPECT_FALSE(db->InTransaction());
    // The insert made before the failure is gone, as the ROLLBACK tag says.
    EXPECT_EQ(adminCount("select count(*) from " + schema + ".tc"), 0);
}

TEST_F(EngineDb, UserStatementsInsideATransactionKeepItUsable) {
    admin("CREATE TABLE " + schema + ".ts (id int primary key)");
    auto db = connect("PG");
    Query q;
    q.setDatabase(db.get());
    db->StartTransaction();
    q.setSQL("insert into " + schema + ".ts values (1)");
    q.ExecSQL();
    // A duplicate key, a division by zero and a missing table. After each one the transaction must
    // still be open.
    for (const QString& bad : {"insert into " + schema + ".ts values (1)", QString("select 1/0"),
                               QString("select * from no_such_table")}) {
        q.setSQL(bad);
        // Inserts go through ExecSQL and selects through Open, so both paths are exercised.
        EXPECT_THROW(bad.startsWith("insert") ? q.ExecSQL() : q.Open(), EngineError)
            << bad.toStdString();
        EXPECT_TRUE(db->InTransaction());
    }
    // A failure in a later block of rows, after the first ones were shown.
    q.setSQL("select 1/(g - 5000) from generate_series(1, 6000) g");
    q.Open();
    EXPECT_THROW(q.RecordCount(), EngineError);
    q.Close();
    // A later insert that succeeds shows that the failed block of rows left the transaction
    // usable.
    q.setSQL("insert into " + schema + ".ts values (2)");
    q.ExecSQL();
    // A user's own COMMIT inside the transaction ends it cleanly.
    q.setSQL("commit");
    q.ExecSQL();
    EXPECT_FALSE(db->InTransaction());
    // Rows 1 and 2 were committed; the duplicate and the failed statements added nothing.
    EXPECT_EQ(adminCount("select count(*) from " + schema + ".ts"), 2);
}

TEST_F(EngineDb, OracleAliasServedOverOdbc) {
    auto db = connect("ORA");
    // The alias is looked up in lower case, and its driver name still says ORACLE.
    EXPECT_EQ(session->GetAliasDriverName("ora"), "ORACLE");
    Query q;
    q.setDatabase(db.get());
    // current_database() is a PostgreSQL function, and its answer must be the test server's
    // database, so the ORA alias reaches that PostgreSQL server.
    q.setSQL("select current_database()");
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsString(), pg->database);
}

TEST_F(EngineDb, ServerErrorsCarryTheServerText) {
    auto db = connect("PG");
    Query q;
    q.setDatabase(db.get());
    q.setSQL("select * from no_such_table_here");
    try {
        q.Open();
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains("no_such_table_here")) << e.what();
    }
    EXPECT_FALSE(q.Active());
    q.setSQL("select 1");
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1);
}

namespace {
// psqlODBC's communication log of this process:
// /tmp/psqlodbc_[<program>_]<user><pid>.log (the program part is not always there).
QByteArray communicationLog() {
    // If the user cannot be found, an empty name is used and only the process id remains in the
    // pattern.
    const passwd* user = getpwuid(getuid());
    // With user ana and pid 1234, both psqlodbc_ana1234.log and psqlodbc_prog_ana1234.log match.
    // The name is escaped so that its characters match literally.
    const QRegularExpression name(
        QStringLiteral("^psqlodbc_(.*_)?%1\\.log$")
            .arg(QRegularExpression::escape(QString::fromLocal8Bit(user ? user->pw_name : "") +
                                            QString::number(QCoreApplication::applicationPid()))));
    QByteArray all;
    // Only files in /tmp whose names begin psqlodbc_ are listed, and the pattern then drops those
    // of other users and processes.
    for (const QFileInfo& fi :
         QDir(QStringLiteral("/tmp")).entryInfoList({QStringLiteral("psqlodbc_*")}, QDir::Files))
        if (name.match(fi.fileName()).hasMatch()) {
            QFile log(fi.filePath());
            if (log.open(QIODevice::ReadOnly))
                all += log.readAll();
        }
    // All matching logs are joined into one buffer, which is empty when there are none.
    return all;
}
} // namespace

// A DSN may switch the log on; it would keep every statement and, after a
// failed connect, the password.
TEST_F(EngineDb, NoOdbcConnectionWritesACommunicationLog) {
    // The DSN written here asks the driver for a communication log with CommLog=1; each connection
    // below must switch it off.
    const QString odbcIni = dir.filePath(QStringLiteral("odbc.ini"));
    {
        QFile f(odbcIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[vantelo_dsn]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=%2\n"
                               "Database=%3\nCommLog=1\n")
                    .arg(pg->host)
                    .arg(pg->port)
                    .arg(pg->database)
                    .toUtf8());
    }
    const QByteArray previousIni = qgetenv("ODBCINI");
    qputenv("ODBCINI", odbcIni.toLocal8Bit());
    // The aliases reach the DSN through a connect string, through its name, and by driver name.
    // .arg(pg->database, litePath) fills %3 and %4 together.
    const QString aliases =
        QStringLiteral("[CS]\nDRIVER=ODBC\nCONNECT STRING=DSN=vantelo_dsn;Database=%3\n"
                       "[DSN]\nDRIVER=ODBC\nDSN=vantelo_dsn\n"
                       "[ODBCPG]\nDRIVER=ODBC\nODBC DRIVER=PostgreSQL Unicode\n"
                       "ODBC OPTIONS=Server=%1;Port=%2;Database=%3\n"
                       "[ODBCLITE]\nDRIVER=ODBC\nODBC DRIVER=SQLite3\nODBC OPTIONS=Database=%4\n")
            .arg(pg->host)
            .arg(pg->port)
            .arg(pg->database, litePath);
    // The fixture's session is replaced, so connect() resolves these four aliases.
    session = std::make_unique<Session>(AliasStore::parse(aliases));
    // The marker is a column name unique to this schema; it would appear in the log only if a
    // statement were logged.
    const QString marker = QStringLiteral("marca_") + schema;
    const QString wrong = QStringLiteral("Errada-") + schema;

    for (const char* alias : {"CS", "DSN", "ODBCPG", "ODBCLITE"}) {
        SCOPED_TRACE(alias);
        try {
            auto db = connect(alias);
            Query q;
            q.setDatabase(db.get());
            q.setSQL(QStringLiteral("select 1 as ") + marker);
            q.Open();
            EXPECT_EQ(q.Fields(0)->AsInteger(), 1);
        } catch (const EngineError& e) { // closed on the way out
            ADD_FAILURE() << e.what();
        }
        // ODBCLITE makes no wrong-password attempt; only the three aliases on the server do.
        if (QLatin1String(alias) == QLatin1String("ODBCLITE"))
            continue;
        auto db = connect(alias, false);
        LoginParams login = db->login();
        login.password = wrong;
        db->setLogin(login);
        // This failed connect is the case in which a log would keep the password.
        EXPECT_THROW(db->setConnected(true), EngineError);
    }
    if (previousIni.isNull())
        qunsetenv("ODBCINI");
    else
        qputenv("ODBCINI", previousIni);
    // The log is read after every connection has been made, and it must contain neither the
    // statement marker nor the wrong password.
    const QByteArray log = communicationLog();
    EXPECT_FALSE(log.contains(marker.toUtf8())) << log.toStdString();
    EXPECT_FALSE(log.contains(wrong.toUtf8())) << log.toStdString();
}

// What a connection says it can do on opening holds on its server: its
// placeholders bind, its quoting keeps an awkward name, RELEASE SAVEPOINT and
// RETURNING run where it says so, and a connection says which server it is.
TEST_F(EngineDb, EachConnectionSaysOnOpeningWhatItsServerDoes) {
    struct Case {
        const char* alias;
        DriverKind kind;
        SqlDialect server;
        PlaceholderStyle placeholders;
        bool returning, describe, catalogueFunctions;
    };
    // ORA has the Oracle driver kind, but the server behind it is PostgreSQL, so its capabilities
    // follow the PostgreSQL ODBC rows.
    const Case cases[] = {
        {"PG", DriverKind::PostgreSQL, SqlDialect::PostgreSQL, PlaceholderStyle::Numbered, true,
         true, false},
        {"LITE", DriverKind::SQLite, SqlDialect::SQLite, PlaceholderStyle::Positional, false, false,
         false},
        {"ODBCPG", DriverKind::Odbc, SqlDialect::PostgreSQL, PlaceholderStyle::Positional, false,
         false, true},
        {"ODBCLITE", DriverKind::Odbc, SqlDialect::SQLite, PlaceholderStyle::Positional, false,
         false, true},
        // The alias says Oracle; the server behind the driver is what counts.
        {"ORA", DriverKind::Oracle, SqlDialect::PostgreSQL, PlaceholderStyle::Positional, false,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alias);
        auto db = connect(c.alias);
        const DriverCapabilities& can = db->capabilities();
        EXPECT_EQ(db->driverKind(), c.kind);
        EXPECT_EQ(can.server, c.server);
        EXPECT_EQ(can.placeholders, c.placeholders);
        EXPECT_EQ(can.returning, c.returning);
        EXPECT_EQ(can.describe, c.describe);
        EXPECT_EQ(can.catalogueFunctions, c.catalogueFunctions);
        EXPECT_TRUE(can.releasesSavepoints);
        EXPECT_TRUE(can.cancel);
        // Worked out: LITE has an SQLite server and the SQLite kind, so it is false. ODBCLITE has
        // the ODBC kind, so it is true. Every connection to PostgreSQL is true.
        EXPECT_EQ(can.detectsLoss, c.server != SqlDialect::SQLite || c.kind == DriverKind::Odbc);

        DriverConnection& conn = db->connection();
        const bool pgServer = c.server == SqlDialect::PostgreSQL;
        const QString table =
            pgServer ? schema + QStringLiteral(".caps_") + c.alias : QStringLiteral("caps");
        // The name has a space and embedded double quotes, so it only works if the connection's
        // quoting rule escapes them.
        const QString column = can.quoteIdentifier(QStringLiteral("Nome \"do\" item"));
        conn.execute(QStringLiteral("create table %1 (%2 varchar(20))").arg(table, column));
        db->StartTransaction();
        conn.execute(QStringLiteral("SAVEPOINT s1"));
        // placeholder(1) gives this connection's form for the first parameter, which differs
        // between the numbered and positional styles.
        QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                             .arg(table, column, can.placeholder(1));
        // The one-column store receives the inserted value back, and is passed only when RETURNING
        // is supported.
        RowStore returned(1);
        if (can.returning)
            insert += QStringLiteral(" RETURNING ") + column;
        // The value holds a non-ASCII letter and a newline, so it must be bound as a parameter and
        // not spliced into the SQL. One row is affected.
        EXPECT_EQ(conn.executeParams(insert, {{QByteArray("ç\n"), ftString}},
                                     can.returning ? &returned : nullptr),
                  1);
        if (can.returning) {
            EXPECT_EQ(returned.cell(0, 0).toByteArray(), QByteArray("ç\n"));
        }
        conn.execute(QStringLiteral("RELEASE SAVEPOINT s1"));
        db->Commit();
        Query q;
        q.setDatabase(db.get());
        q.setSQL(QStringLiteral("select %1 from %2").arg(column, table));
        q.Open();
        // The name as the server gives it, quotes and all, on every driver.
        EXPECT_EQ(q.Fields(0)->FieldName(), "Nome \"do\" item");
        EXPECT_EQ(q.Fields(0)->AsString(), "ç\n");
        q.Close();
        // Dropping the table lets the next run, or another alias on the same SQLite file, create
        // it again.
        conn.execute(QStringLiteral("drop table ") + table);
    }
}
