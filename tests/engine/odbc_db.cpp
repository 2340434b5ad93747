// The ODBC driver through psqlODBC and SQLite's ODBC driver: exact values,
// the README's type table, the three connection forms, a missing SQLite
// file, errors and cancelling.
#include "enginefixture.h"

#include "engine/engineerror.h"
#include "engine/fielddefs.h"
#include "support/qtprinters.h"
#include "support/typeprinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <clocale>
#include <thread>

namespace {

// Each column's canonical value on every row, null as "NULL".
QStringList cells(Query& q) {
    QStringList out;
    q.First();
    while (!q.Eof()) {
        for (int c = 0; c < q.FieldCount(); ++c)
            out.append(q.Fields(c)->IsNull() ? QStringLiteral("NULL")
                                             : QString::fromUtf8(q.Fields(c)->canonical().toHex()));
        q.Next();
    }
    return out;
}

class EnvVar {
public:
    EnvVar(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    ~EnvVar() {
        if (m_old.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_old);
    }

private:
    const char* m_name;
    QByteArray m_old;
};

} // namespace

// Every value the libpq path reads, the ODBC path reads byte for byte the
// same, and the column types follow the README's table.
TEST_F(EngineDb, OdbcReadsTheSameExactValuesAsLibpq) {
    const QString t = schema + ".val";
    admin("CREATE TABLE " + t +
          " (id int, big bigint, qty numeric(38,10), price numeric(10,2), f float8,"
          " at timestamp(6), atz timestamptz, d date, tm time, name varchar(40), code char(4),"
          " memo text, pic bytea, ok boolean)");
    admin("INSERT INTO " + t +
          " VALUES (1, 9007199254740993, 12345678901234567890.1234567891, -0.01, 0.1,"
          " '2024-02-29 23:59:58.000001', '2024-01-02 03:04:05.123456+00', '0001-01-01',"
          " '12:34:56.789012', 'Ação çedilha ñ € \U0001F600', 'ab', repeat('longo é \U0001F600', "
          "2000),"
          " '\\x00ff0a5c27', true),"
          " (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, false),"
          " (3, -1, 0, 0, 1e300, '1999-12-31 23:59:59.999999', '1999-12-31 23:59:59+00',"
          " '2000-02-29', '00:00:00', '', '    ', '',"
          " decode(repeat('00ff5c27', 3000), 'hex'), NULL)");
    auto read = [&](const char* alias, QList<FieldShape>* shapes) {
        auto db = connect(alias);
        Query q;
        q.setDatabase(db.get());
        // timestamptz shows in the session's zone, with its offset.
        q.setSQL("set timezone = 'Asia/Kolkata'");
        q.ExecSQL();
        q.setSQL("select * from " + t + " order by id");
        q.Open();
        if (shapes)
            for (int c = 0; c < q.FieldCount(); ++c)
                shapes->append({q.Fields(c)->DataType(), q.Fields(c)->Size()});
        return cells(q);
    };
    QList<FieldShape> pgShapes;
    const QStringList pg = read("PG", &pgShapes);
    for (const char* alias : {"ODBCPG", "ORA"}) {
        SCOPED_TRACE(alias);
        QList<FieldShape> shapes;
        const QStringList odbc = read(alias, &shapes);
        ASSERT_EQ(odbc.size(), pg.size());
        for (int i = 0; i < pg.size(); ++i)
            EXPECT_EQ(QByteArray::fromHex(odbc[i].toLatin1()),
                      QByteArray::fromHex(pg[i].toLatin1()))
                << "cell " << i << " (column " << i % 14 << ")";
        ASSERT_EQ(shapes.size(), pgShapes.size());
        // psqlODBC reports an unbounded text as a long varchar: ftMemo all the same.
        for (int c = 0; c < shapes.size(); ++c) {
            EXPECT_EQ(shapes[c].type, pgShapes[c].type) << "column " << c;
            EXPECT_EQ(shapes[c].size, pgShapes[c].size) << "column " << c;
        }
    }
    EXPECT_EQ(pg[6], QByteArray("2024-01-02 08:34:05.123456+05:30").toHex());
    EXPECT_EQ(pgShapes[6].type, ftTimeStamp);
    EXPECT_EQ(pgShapes[2].type, ftFMTBcd);
    EXPECT_EQ(pgShapes[2].size, 10);
}

// Text through psqlODBC, read as the server's UTF-8 in a UTF-8 locale and
// through UTF-16 in a locale psqlODBC would convert it to: byte for byte
// what libpq reads either way, a line break first, values that fill a
// varchar(3) with characters of four bytes, and ones longer than the bound
// buffer (a two-byte character split between SQLGetData's pieces).
TEST_F(EngineDb, OdbcTextIsExactInAUtf8AndAnAsciiLocale) {
    const QString t = schema + ".txt";
    admin("CREATE TABLE " + t + " (id int, v varchar(3), memo text)");
    admin("INSERT INTO " + t +
          " VALUES (1, E'\\nab', E'\\nlinha'), (2, '\U0001F600\U0001F600\U0001F600', "
          "repeat('é', 40000)), (3, '', ''), (4, NULL, NULL), "
          "(5, 'ção', repeat('a', 4096) || '\U0001F600'), (6, 'açã', repeat('ç', 5000))");
    auto read = [&](const char* alias, const QString& where = QString()) {
        auto db = connect(alias);
        Query q;
        q.setDatabase(db.get());
        q.setSQL("select * from " + t + where + " order by id");
        q.Open();
        return cells(q);
    };
    const QStringList pg = read("PG");
    ASSERT_EQ(pg.size(), 18);
    EXPECT_EQ(pg[1], QByteArray("\nab").toHex());
    const QByteArray ctype = std::setlocale(LC_CTYPE, nullptr);
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        {
            // psqlODBC takes the locale from the environment at connecting.
            EnvVar all("LC_ALL", locale);
            EXPECT_EQ(read("ODBCPG"), pg);
        }
        std::setlocale(LC_CTYPE, ctype.constData());
    }

    // A source that is not UTF-8: the session's client encoding set to
    // Latin-1 behind the driver's back. psqlODBC follows the encoding the
    // server reports, so the text is still what libpq reads.
    const QString latinRows = QStringLiteral(" where id in (1, 3, 4, 6)"); // Latin-1 holds them
    const QStringList expected = read("PG", latinRows);
    session = std::make_unique<Session>(AliasStore::parse(
        QStringLiteral(
            "[LATIN1]\nDRIVER=ODBC\nODBC DRIVER=PostgreSQL Unicode\nODBC OPTIONS=Server=%1;"
            "Port=%2;Database=%3;ConnSettings=SET client_encoding TO 'LATIN1'\n")
            .arg(this->pg->host)
            .arg(this->pg->port)
            .arg(this->pg->database)));
    {
        EnvVar all("LC_ALL", "C.UTF-8");
        EXPECT_EQ(read("LATIN1", latinRows), expected);
    }
    std::setlocale(LC_CTYPE, ctype.constData());
}

// A microsecond timestamp, a numeric no double holds and a character
// outside the Basic Multilingual Plane travel both ways over ODBC and the
// ORACLE alias, in a row without a key (located by all its values, NULLs
// too) and inside and outside a transaction; cleared fields reach the
// server as NULL.
TEST_F(EngineDb, OdbcWriteBackKeepsMicrosecondsAndDigits) {
    const QString t = schema + ".wb";
    admin("CREATE TABLE " + t +
          " (at timestamp(6), atz timestamptz, qty numeric(38,10), "
          "name varchar(20), ok boolean, d date)");
    admin("INSERT INTO " + t +
          " VALUES ('2024-02-29 23:59:58.000001', '2024-01-02 03:04:05.123456+00', "
          "12345678901234567890.1234567891, 'ação', true, '0001-01-01')");
    const QString rest = "|2024-01-02 03:04:05.123456|";
    auto onServer = [&] {
        return admin("select at::text || '|' || atz at time zone 'UTC' || '|' || "
                     "coalesce(qty::text, '<null>') || '|' || coalesce(name, '<null>') || '|' || "
                     "ok::text || '|' || d::text from " +
                     t);
    };
    struct Pass {
        const char* alias;
        bool inTransaction;
        const char* at; // nullptr: left as it is
        QString name;   // null: cleared
        QString qty;    // empty: cleared
        const char* ok;
        QString expected; // what the server holds afterwards
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600
    const QString big = "12345678901234567890.1234567891";
    const Pass passes[] = {
        {"ODBCPG", false, "2024-02-29 23:59:58.000002", "ãé", big, "f",
         "2024-02-29 23:59:58.000002" + rest + big + "|ãé|false|0001-01-01"},
        {"ODBCPG", true, "1999-12-31 23:59:59.999999", "ç" + emoji, big, "t",
         "1999-12-31 23:59:59.999999" + rest + big + "|ç" + emoji + "|true|0001-01-01"},
        {"ORA", false, nullptr, QString(), "", "t",
         "1999-12-31 23:59:59.999999" + rest + "<null>|<null>|true|0001-01-01"},
        {"ORA", true, nullptr, emoji + "x", "-0.0000000001", "t",
         "1999-12-31 23:59:59.999999" + rest + "-0.0000000001|" + emoji + "x|true|0001-01-01"},
        {"ODBCPG", false, nullptr, QString(), "", "t",
         "1999-12-31 23:59:59.999999" + rest + "<null>|<null>|true|0001-01-01"},
    };
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.expected.toStdString());
        auto db = connect(p.alias);
        Query q;
        q.setDatabase(db.get());
        q.setSQL("set timezone = 'UTC'");
        q.ExecSQL();
        if (p.inTransaction)
            db->StartTransaction();
        q.setRequestLive(true);
        q.setSQL("select * from " + t);
        q.Open();
        ASSERT_TRUE(q.CanModify());
        q.Edit();
        if (p.at)
            q.FieldByName("at")->setAsString(p.at);
        if (p.name.isNull())
            q.FieldByName("name")->Clear();
        else
            q.FieldByName("name")->setAsString(p.name);
        q.FieldByName("qty")->setAsString(p.qty); // an emptied number is NULL
        q.FieldByName("ok")->setAsString(p.ok);
        q.Post();
        if (p.inTransaction) {
            EXPECT_TRUE(db->InTransaction());
            db->Commit();
        }
        EXPECT_EQ(q.FieldByName("name")->IsNull(), p.name.isNull());
        EXPECT_EQ(q.FieldByName("name")->AsString(), p.name);
        if (p.at) {
            EXPECT_EQ(q.FieldByName("at")->canonical(), p.at);
        }
        EXPECT_EQ(onServer(), p.expected);
    }
}

// The same user DSN (an odbc.ini named by ODBCINI) reached as DSN=, inside
// CONNECT STRING= and by driver and options, with a password that needs
// braces; booleans read right with psqlODBC's default BoolsAsChar.
TEST_F(EngineDb, OdbcConnectionForms) {
    const QString odbcIni = dir.filePath("odbc.ini");
    {
        QFile f(odbcIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("[vantelo_dsn]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=%2\n"
                        "Database=%3\nCommLog=1\nDebug=1\n"
                        "[vantelo_lite]\nDriver=SQLite3\nDatabase=%4\n")
                    .arg(pg->host)
                    .arg(pg->port)
                    .arg(pg->database, litePath)
                    .toUtf8());
    }
    EnvVar ini("ODBCINI", odbcIni.toLocal8Bit());
    session = std::make_unique<Session>(
        AliasStore::parse(QString("[CS]\nDRIVER=ODBC\nCONNECT STRING=DSN=vantelo_dsn;Database=%1\n"
                                  "[DSN]\nDRIVER=ODBC\nDSN=vantelo_dsn\n"
                                  "[ODBCPG]\nDRIVER=ODBC\nODBC DRIVER=PostgreSQL Unicode\n"
                                  "ODBC OPTIONS=Server=%2;Port=%3;Database=%1\n"
                                  "[LITEDSN]\nDRIVER=ODBC\nDSN=vantelo_lite\n")
                              .arg(pg->database, pg->host)
                              .arg(pg->port)));
    const auto logs = [] {
        QSet<QString> names;
        for (const QFileInfo& fi :
             QDir(QDir::tempPath()).entryInfoList({"psqlodbc_*", "mylog_*"}, QDir::Files))
            names.insert(fi.fileName());
        return names;
    };
    const QSet<QString> before = logs();
    for (const char* alias : {"CS", "DSN", "ODBCPG"}) {
        SCOPED_TRACE(alias);
        auto db = connect(alias);
        Query q;
        q.setDatabase(db.get());
        q.setSQL("select current_database(), current_user, true, false, null::boolean");
        q.Open();
        EXPECT_EQ(q.Fields(0)->AsString(), pg->database);
        EXPECT_EQ(q.Fields(1)->AsString(), pg->user);
        EXPECT_EQ(q.Fields(2)->DataType(), ftBoolean);
        EXPECT_EQ(q.Fields(2)->canonical(), "t");
        EXPECT_EQ(q.Fields(3)->canonical(), "f");
        EXPECT_TRUE(q.Fields(4)->IsNull());
        auto wrong = connect(alias, false);
        LoginParams login = wrong->login();
        login.password = QStringLiteral("Err}a;da{");
        wrong->setLogin(login);
        try {
            wrong->setConnected(true);
            ADD_FAILURE() << "a wrong password must fail";
        } catch (const EngineError& e) {
            EXPECT_TRUE(e.message().contains("password authentication failed")) << e.what();
            EXPECT_FALSE(e.message().contains("Err}a;da{"));
        }
    }
    auto lite = connect("LITEDSN");
    Query q;
    q.setDatabase(lite.get());
    q.setSQL("select count(*) from amostra");
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 0);
}

// SQLite's ODBC driver would create a missing file; the alias fails instead,
// by driver name or through a DSN.
TEST_F(EngineDb, OdbcSqliteMissingFileFailsInPortuguese) {
    const QString missing = dir.filePath("nao_existe.db");
    const QString odbcIni = dir.filePath("odbc.ini");
    {
        QFile f(odbcIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("[lite_missing]\nDriver=SQLite3\nDatabase=%1\n").arg(missing).toUtf8());
    }
    EnvVar ini("ODBCINI", odbcIni.toLocal8Bit());
    session = std::make_unique<Session>(AliasStore::parse(
        QString("[A]\nDRIVER=ODBC\nODBC DRIVER=SQLite3\nODBC OPTIONS=Database=%1\n"
                "[B]\nDRIVER=ODBC\nDSN=lite_missing\n"
                "[C]\nDRIVER=SQLITE\nPATH=%1\n")
            .arg(missing)));
    for (const char* alias : {"A", "B", "C"}) {
        SCOPED_TRACE(alias);
        auto db = std::make_unique<Database>();
        db->setSession(session.get());
        db->setAliasName(alias);
        try {
            db->setConnected(true);
            ADD_FAILURE() << "a missing file must fail";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.message(), "Arquivo de banco de dados não encontrado: " + missing);
        }
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

// SQLite through its ODBC driver: 64-bit integers, accents, binary, NULLs,
// an empty result, and write-back. The driver itself gives timestamps to the
// millisecond.
TEST_F(EngineDb, OdbcSqliteValuesBothWays) {
    auto db = connect("ODBCLITE");
    Query q;
    q.setDatabase(db.get());
    q.setSQL("create table v (id integer primary key, n bigint, name varchar(20), pic blob, "
             "at timestamp, qty numeric(10,2))");
    q.ExecSQL();
    q.setSQL("insert into v values (1, 9007199254740993, 'Ação', x'00ff0a', "
             "'2024-02-29 23:59:58.125', 12.5), (2, NULL, NULL, NULL, NULL, NULL)");
    q.ExecSQL();
    q.setSQL("select * from v where id < 0");
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.FieldCount(), 6);
    q.setRequestLive(true);
    q.setSQL("select * from v order by id");
    q.Open();
    EXPECT_EQ(q.FieldByName("n")->DataType(), ftLargeint);
    EXPECT_EQ(q.FieldByName("n")->canonical(), "9007199254740993");
    EXPECT_EQ(q.FieldByName("name")->AsString(), "Ação");
    EXPECT_EQ(q.FieldByName("pic")->canonical(), QByteArray("\x00\xff\x0a", 3));
    EXPECT_EQ(q.FieldByName("at")->canonical(), "2024-02-29 23:59:58.125");
    q.Edit();
    q.FieldByName("name")->setAsString("Çé");
    q.FieldByName("at")->setAsString("2024-02-29 23:59:58.126");
    q.Post();
    q.Next();
    EXPECT_TRUE(q.FieldByName("n")->IsNull());
    q.setRequestLive(false);
    q.setSQL("select name, at from v where id = 1");
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsString(), "Çé");
    EXPECT_EQ(q.Fields(1)->canonical(), "2024-02-29 23:59:58.126");
}

TEST_F(EngineDb, OdbcErrorsCarryTheDriverMessageAndLeaveTheConnectionUsable) {
    for (const char* alias : {"ODBCPG", "ODBCLITE"}) {
        SCOPED_TRACE(alias);
        auto db = connect(alias);
        Query q;
        q.setDatabase(db.get());
        q.setSQL("select * from no_such_table_here");
        try {
            q.Open();
            ADD_FAILURE();
        } catch (const EngineError& e) {
            EXPECT_TRUE(e.message().contains("no_such_table_here")) << e.what();
            EXPECT_FALSE(e.message().startsWith("[")) << e.what();
        }
        q.setSQL("select 1");
        q.Open();
        EXPECT_EQ(q.Fields(0)->AsInteger(), 1);
    }
}

// cancel() from another thread stops the statement the connection runs.
TEST_F(EngineDb, OdbcCancelStopsTheRunningStatement) {
    auto db = connect("ODBCPG");
    DriverConnection& c = db->connection();
    std::atomic<bool> done = false;
    // Until the statement ends, however long it takes to start.
    std::thread canceller([&] {
        while (!done) {
            QThread::msleep(100);
            c.cancel();
        }
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(c.openCursor("select pg_sleep(60)"), EngineError);
    done = true;
    canceller.join();
    EXPECT_LT(timer.elapsed(), 50000) << "ended well before its own 60 seconds";
    c.cancel(); // nothing running: no effect
    Query q;
    q.setDatabase(db.get());
    q.setSQL("select 2");
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 2);
}

// The completion's catalogue over ODBC: psqlODBC's and SQLite's catalogue
// functions give tables and views with their columns in order.
TEST_F(EngineDb, OdbcCatalogueColumnsListTablesAndViewsInColumnOrder) {
    admin("CREATE TABLE " + schema + ".pedidos (numero int, valor numeric(10,2), cliente text)");
    admin("CREATE VIEW " + schema + ".vw_pedidos AS SELECT valor, numero FROM " + schema +
          ".pedidos");
    auto pg = connect("ODBCPG");
    const auto rows = pg->connection().catalogueColumns();
    ASSERT_TRUE(rows.has_value());
    QList<QStringList> ours;
    for (const QStringList& r : *rows)
        if (r[0] == schema)
            ours.append(r);
    EXPECT_EQ(ours, (QList<QStringList>{{schema, "pedidos", "numero"},
                                        {schema, "pedidos", "valor"},
                                        {schema, "pedidos", "cliente"},
                                        {schema, "vw_pedidos", "valor"},
                                        {schema, "vw_pedidos", "numero"}}));

    auto lite = connect("ODBCLITE");
    const auto liteRows = lite->connection().catalogueColumns();
    ASSERT_TRUE(liteRows.has_value());
    EXPECT_TRUE(liteRows->contains(QStringList({"", "amostra", "x"})));
}

// psqlODBC adds its own text after the statement; a closing "--" comment
// must not swallow it. SQLite's driver takes the same text.
TEST_F(EngineDb, OdbcRunsTextEndingInALineComment) {
    for (const char* alias : {"ODBCPG", "ORA", "ODBCLITE"}) {
        SCOPED_TRACE(alias);
        auto db = connect(alias);
        Query q;
        q.setDatabase(db.get());
        for (const QString& sql : {QStringLiteral("select 4 as n -- fim"),
                                   QStringLiteral("select 4 as n\n-- fim\n-- outra"),
                                   QStringLiteral("select 4 as n /* fim */"),
                                   QStringLiteral("select '--' || '4' as n -- fim")}) {
            SCOPED_TRACE(sql.toStdString());
            q.setSQL(sql);
            q.Open();
            EXPECT_TRUE(q.Fields(0)->AsString().endsWith(QLatin1Char('4')));
        }
        q.setSQL("create table sem_fim (x int) -- fim");
        q.ExecSQL();
        q.setSQL("drop table sem_fim -- fim");
        q.ExecSQL();
    }
}

// A COPY through the client cannot be served over libpq nor over psqlODBC
// (which would wait for ever); the connection stays usable and its
// transaction whole.
TEST_F(EngineDb, OdbcCopyThroughTheClientFailsAndLeavesTheConnectionUsable) {
    const QString t = schema + ".copia";
    admin("CREATE TABLE " + t + " (x int)");
    for (const char* alias : {"PG", "ODBCPG"}) {
        SCOPED_TRACE(alias);
        auto db = connect(alias);
        db->StartTransaction();
        Query q;
        q.setDatabase(db.get());
        q.setSQL("insert into " + t + " values (1)");
        q.ExecSQL();
        for (const QString& sql : {"copy " + t + " to stdout", "copy " + t + " from stdin"}) {
            SCOPED_TRACE(sql.toStdString());
            q.setSQL(sql);
            try {
                q.ExecSQL();
                ADD_FAILURE() << "a COPY through the client cannot succeed";
            } catch (const EngineError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("não é atendido"))) << e.what();
            }
            q.setSQL("select count(*) from " + t);
            q.Open();
            EXPECT_EQ(q.Fields(0)->AsInteger(), 1);
            EXPECT_TRUE(db->InTransaction());
        }
        db->Commit();
        EXPECT_EQ(adminCount("select count(*) from " + t), 1);
        admin("DELETE FROM " + t);
    }
}
