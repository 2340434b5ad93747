// Results: the type table per driver, streaming, navigation and bookmarks.
#include "enginefixture.h"

#include "engine/engineerror.h"
#include "support/qtprinters.h"
#include "support/typeprinters.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Each row describes one column of the typed table; size is the scale for a numeric column, the
// declared length for a character column, and 0 for every other column.
struct Expected {
    const char* column;
    TFieldType type;
    int size;
};

// checkTypes compares by index, so these rows must stay in the column order of typedTable. The
// test expects numeric(10,2) to become ftBCD and the wider numeric(20,6) to become ftFMTBcd.
const Expected typeTable[] = {
    {"c_int", ftInteger, 0},   {"c_big", ftLargeint, 0}, {"c_small", ftSmallint, 0},
    {"c_n102", ftBCD, 2},      {"c_n206", ftFMTBcd, 6},  {"c_vc30", ftString, 30},
    {"c_ch5", ftFixedChar, 5}, {"c_text", ftMemo, 0},    {"c_date", ftDate, 0},
    {"c_time", ftTime, 0},     {"c_ts6", ftDateTime, 0}, {"c_bool", ftBoolean, 0},
    {"c_bin", ftBlob, 0},      {"c_dbl", ftFloat, 0},
};

// %1 is the binary column type, filled with "bytea" for the server and "blob" for SQLite, so both
// databases get the same column list.
const char* typedTable =
    "(c_int integer, c_big bigint, c_small smallint, c_n102 numeric(10,2), c_n206 numeric(20,6), "
    "c_vc30 varchar(30), c_ch5 char(5), c_text text, c_date date, c_time time, c_ts6 timestamp(6), "
    "c_bool boolean, c_bin %1, c_dbl double precision)";

// Update refreshes the definitions before they are read. The ASSERT ends the check on a count
// mismatch, so the loop never indexes past typeTable. Names are compared in lower case so a driver
// may report them in any case. Types are compared as names, so a mismatch prints readable text.
void checkTypes(Query& q, const char* alias) {
    q.FieldDefs().Update();
    ASSERT_EQ(q.FieldDefs().Count(), int(std::size(typeTable))) << alias;
    for (int i = 0; i < q.FieldDefs().Count(); ++i) {
        const TFieldDef& d = q.FieldDefs()[i];
        EXPECT_EQ(d.Name().toLower(), typeTable[i].column) << alias;
        EXPECT_EQ(fieldTypeName(d.DataType()), fieldTypeName(typeTable[i].type))
            << alias << " " << typeTable[i].column;
        // SQLite's ODBC driver does not report a numeric's scale.
        const bool noScale = QString(alias) == "ODBCLITE" && isNumericType(d.DataType());
        EXPECT_EQ(d.Size(), noScale ? 0 : typeTable[i].size) << alias << " " << typeTable[i].column;
    }
}

} // namespace

TEST_F(EngineDb, FieldTypeTableOnEveryDriver) {
    // The server table is created in the test schema through the admin connection.
    admin("CREATE TABLE " + schema + ".typed " + QString(typedTable).arg("bytea"));
    // The C++ literal '\\x00ff' reaches the server as '\x00ff', the bytea hex form of the two
    // bytes 0x00 0xff. 9000000000 does not fit in 32 bits, and 2024-02-29 is a leap day.
    admin("INSERT INTO " + schema +
          ".typed VALUES (1, 9000000000, 2, 12.5, 12345678901234.123456, "
          "'abc', 'ab', 'long text', '2024-02-29', '13:14:15.123456', "
          "'2024-02-29 23:59:58.000001', true, '\\x00ff', 0.1)");
    {
        // The SQLite table is made through the engine's own LITE connection. The block ends the
        // query and the connection before the loop connects again.
        auto db = connect("LITE");
        Query q;
        q.setDatabase(db.get());
        q.setSQL("CREATE TABLE typed " + QString(typedTable).arg("blob"));
        q.ExecSQL();
        // The numeric(20,6) value goes in quoted, the char(5) value is padded to five characters
        // by hand, and the boolean is 1.
        q.setSQL(
            "INSERT INTO typed VALUES (1, 9000000000, 2, 12.5, '12345678901234.123456', 'abc', "
            "'ab   ', 'long text', '2024-02-29', '13:14:15.123456', '2024-02-29 23:59:58.000001', "
            "1, x'00ff', 0.1)");
        q.ExecSQL();
    }
    // SQLite connections read the unqualified table, while server connections read the
    // schema-qualified one.
    for (const char* alias : {"PG", "LITE", "ODBCPG", "ODBCLITE"}) {
        auto db = connect(alias);
        Query q;
        q.setDatabase(db.get());
        const bool lite = QString(alias).contains("LITE");
        q.setSQL("select * from " + (lite ? QString("typed") : schema + ".typed"));
        q.Open();
        checkTypes(q, alias);
        // AsInteger must return a 64-bit value, or 9000000000 would not compare equal.
        EXPECT_EQ(q.FieldByName("c_big")->AsInteger(), 9000000000LL) << alias;
        EXPECT_EQ(q.FieldByName("c_vc30")->AsString(), "abc") << alias;
        EXPECT_EQ(q.FieldByName("c_bin")->Value().toByteArray(), QByteArray("\x00\xff", 2))
            << alias;
        EXPECT_TRUE(q.FieldByName("c_bool")->AsBoolean()) << alias;
        EXPECT_DOUBLE_EQ(q.FieldByName("c_dbl")->AsFloat(), 0.1) << alias;
        EXPECT_EQ(q.FieldByName("c_date")->Value().toDate(), QDate(2024, 2, 29)) << alias;
        // Numeric fields align right and text fields align left.
        EXPECT_EQ(q.FieldByName("c_n102")->Alignment(), Qt::AlignRight);
        EXPECT_EQ(q.FieldByName("c_vc30")->Alignment(), Qt::AlignLeft);
        if (QString(alias) == "PG") {
            // Exact: no double in between, microseconds and padding kept.
            EXPECT_EQ(q.FieldByName("c_n206")->canonical(), "12345678901234.123456");
            EXPECT_EQ(q.FieldByName("c_ts6")->canonical(), "2024-02-29 23:59:58.000001");
            EXPECT_EQ(q.FieldByName("c_time")->canonical(), "13:14:15.123456");
            EXPECT_EQ(q.FieldByName("c_ch5")->AsString(), "ab   ");
        }
    }
}

namespace {
// The second field of /proc/self/statm is the resident size in pages, and multiplying by 4 turns 4
// KiB pages into KiB. The function returns 0 when the file cannot be opened, and value(1) of a
// missing field also converts to 0.
long residentKb() {
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLong() * 4;
}
} // namespace

// Open is expected to fetch only a first batch of under 1000 rows, with more still pending. Memory
// must grow by less than 20 MiB (20 * 1024 KiB) across Open.
TEST_F(EngineDb, MillionRowsOpenBeforeTheyAreFetched) {
    auto db = connect("PG");
    Query q;
    q.setDatabase(db.get());
    q.setSQL("select g as id, 'row ' || g as name, g * 1.5 as amount from generate_series(1, "
             "1000000) g");
    const long before = residentKb();
    q.Open();
    const long afterOpen = residentKb();
    EXPECT_LT(q.fetchedCount(), 1000);
    EXPECT_TRUE(q.canFetchMore());
    EXPECT_LT(afterOpen - before, 20 * 1024) << "memory after open (KiB)";
    EXPECT_EQ(q.Fields(1)->AsString(), "row 1");
    int appended = 0;
    // The rowsAppended range is inclusive, so first 10 and last 14 count as 5 rows.
    QObject::connect(&q, &Query::rowsAppended,
                     [&](int first, int last) { appended += last - first + 1; });
    // fetchMore(5000) must announce exactly 5000 rows. RecordCount must then report the full
    // million, and memory measured after it must grow by more than 20 MiB, so counting reads the
    // remaining rows.
    q.fetchMore(5000);
    EXPECT_EQ(appended, 5000);
    EXPECT_EQ(q.RecordCount(), 1000000);
    const long afterAll = residentKb();
    EXPECT_GT(afterAll - afterOpen, 20 * 1024) << "memory grows with the rows fetched";
    // The last row has g = 1000000. Integer times numeric 1.5 gives 1500000.0, and its text keeps
    // the single decimal digit.
    q.Last();
    EXPECT_EQ(q.Fields(2)->AsString(), "1500000.0");
}

// Both queries share one connection, and big is left partly read while other runs. SQLite has no
// generate_series, so a recursive CTE produces the same 50000 rows.
TEST_F(EngineDb, PartlyFetchedResultDoesNotBlockTheConnection) {
    for (const char* alias : {"PG", "LITE"}) {
        auto db = connect(alias);
        Query big, other;
        big.setDatabase(db.get());
        other.setDatabase(db.get());
        big.setSQL(QString(alias) == "PG"
                       ? "select g from generate_series(1, 50000) g"
                       : "with recursive c(g) as (select 1 union all select g + 1 "
                         "from c where g < 50000) select g from c");
        big.Open();
        EXPECT_LT(big.fetchedCount(), 50000) << alias;
        db->StartTransaction();
        other.setSQL("select 42");
        other.Open();
        EXPECT_EQ(other.Fields(0)->AsInteger(), 42) << alias;
        db->Commit();
        // The first result kept every row.
        EXPECT_EQ(big.RecordCount(), 50000) << alias;
        // Closing a partly read result frees the connection at once.
        big.Close();
        // The query is reopened and closed at once, with no rows read, before the next statement.
        big.Open();
        big.Close();
        other.setSQL("select 7");
        other.Open();
        EXPECT_EQ(other.Fields(0)->AsInteger(), 7) << alias;
        // Inside a transaction, dropping the rest must not abort it.
        db->StartTransaction();
        // The same happens inside a transaction, which must still be open afterwards.
        big.Open();
        big.Close();
        other.setSQL("select 8");
        other.Open();
        EXPECT_EQ(other.Fields(0)->AsInteger(), 8) << alias;
        EXPECT_TRUE(db->InTransaction());
        db->Commit();
    }
}

// Closing a result with rows left unread stops the server at once, read-only
// or live, inside a transaction or not; the transaction goes on with what it
// held. A statement that changes data inside a transaction still runs whole.
TEST_F(EngineDb, ClosingAPartlyReadResultStopsTheServer) {
    // Every generated row calls nextval, so the sequence counts the rows the server produced. The
    // big table holds 200000 rows with v = 0, and kept records an insert made inside the
    // transaction.
    admin(QStringLiteral("create sequence %1.produced").arg(schema));
    admin(QStringLiteral("create table %1.big (id integer primary key, v integer)").arg(schema));
    admin(QStringLiteral("insert into %1.big select g, 0 from generate_series(1, 200000) g")
              .arg(schema));
    admin(QStringLiteral("create table %1.kept (id integer)").arg(schema));
    auto db = connect("PG");
    Query q, other;
    q.setDatabase(db.get());
    other.setDatabase(db.get());
    // produced reads last_value through the admin session. Sequence advances are not rolled back
    // in PostgreSQL, so that session sees them whatever the tested transaction does.
    const auto produced = [&] {
        return admin(QStringLiteral("select last_value from %1.produced").arg(schema)).toLong();
    };
    q.setSQL(QStringLiteral("/* counted */ select g, nextval('%1.produced') from "
                            "generate_series(1, 1000000) g")
                 .arg(schema));

    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "inside a transaction" : "outside a transaction");
        // The counter is reset each pass. After 1000 of 1000000 rows are read and the query is
        // closed, last_value must stay under 300000.
        admin(QStringLiteral("select setval('%1.produced', 1)").arg(schema));
        if (inTransaction) {
            db->StartTransaction();
            // Inside the transaction, the insert comes before the query, so the count of 1
            // afterwards shows the cancel did not undo it. Outside a transaction nothing is
            // inserted, so the count is 0.
            other.setSQL(QStringLiteral("insert into %1.kept values (1)").arg(schema));
            other.ExecSQL();
        }
        q.Open();
        q.fetchMore(1000);
        q.Close();
        // The connection's next statement runs once the closed one has ended.
        other.setSQL(QStringLiteral("select count(*) from %1.kept").arg(schema));
        other.Open();
        EXPECT_EQ(other.Fields(0)->AsInteger(), inTransaction ? 1 : 0);
        other.Close();
        EXPECT_LT(produced(), 300000) << "the server went on producing rows nobody reads";
        EXPECT_EQ(db->InTransaction(), inTransaction);
        if (inTransaction)
            db->Commit();
    }
    // Of the two passes, only the committed insert from the second pass remains.
    EXPECT_EQ(adminCount(QStringLiteral("select count(*) from %1.kept").arg(schema)), 1);

    // Live, as the grid opens a table inside the user's transaction.
    db->StartTransaction();
    // The CanModify assertion makes sure it is the live path that gets closed early.
    q.setRequestLive(true);
    q.setSQL(QStringLiteral("select * from %1.big").arg(schema));
    q.Open();
    ASSERT_TRUE(q.CanModify());
    q.Close();
    q.setRequestLive(false);
    // seq_tup_read in pg_stat_xact_user_tables counts tuples read by this connection's current
    // transaction. other shares the connection, so it sees what the closed scan read.
    other.setSQL(QStringLiteral("select seq_tup_read from pg_stat_xact_user_tables where relid = "
                                "'%1.big'::regclass")
                     .arg(schema));
    other.Open();
    // Not the whole table (200,000 rows); how far the server got before the
    // cancel arrived depends on how busy the machine is.
    EXPECT_LT(other.Fields(0)->AsInteger(), 200000) << "tuples read in this transaction";
    other.Close();
    EXPECT_TRUE(db->InTransaction());

    // A change with rows to return: closing it early keeps every change.
    q.setSQL(QStringLiteral("update %1.big set v = v + 1 returning id").arg(schema));
    q.Open();
    EXPECT_LT(q.fetchedCount(), 200000);
    q.Close();
    db->Commit();
    EXPECT_EQ(adminCount(QStringLiteral("select count(*) from %1.big where v = 1").arg(schema)),
              200000);
}

TEST_F(EngineDb, NavigationBookmarksAndSqlAssignment) {
    auto db = connect("PG");
    Query q;
    q.setDatabase(db.get());
    q.setSQL("select g from generate_series(1, 250) g");
    // IsEmpty reports true for a closed query as well as for an empty result.
    EXPECT_TRUE(q.IsEmpty()); // closed
    q.Open();
    EXPECT_FALSE(q.IsEmpty());
    int n = 0;
    qlonglong sum = 0;
    // While controls are disabled, navigation emits no dataSetChanged. EnableControls then emits
    // exactly one.
    q.DisableControls();
    int resets = 0;
    QObject::connect(&q, &Query::dataSetChanged, [&] { ++resets; });
    // The loop stops on the row g = 120, so sum is 1 + ... + 120 = 7260.
    for (q.First(); !q.Eof(); q.Next()) {
        sum += q.Fields(0)->AsInteger();
        if (++n == 120)
            break;
    }
    // After walking to Eof, the current row stays on the last row, 250. The bookmark brings the
    // query back to 120, and it is freed once used.
    Bookmark b = q.GetBookmark();
    while (!q.Eof())
        q.Next();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 250);
    q.GotoBookmark(b);
    q.FreeBookmark(b);
    EXPECT_EQ(q.Fields(0)->AsInteger(), 120);
    EXPECT_EQ(resets, 0);
    q.EnableControls();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(sum, 120 * 121 / 2);
    // Assigning new SQL closes an open query.
    q.setSQL("select 1 where false");
    EXPECT_FALSE(q.Active());
    // An empty result is both IsEmpty and Eof, and asking for an unknown field name throws
    // EngineError.
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof());
    EXPECT_THROW(q.FieldByName("nope"), EngineError);
}

// A quoted column name comes back as the server names it, quotes and case kept.
TEST_F(EngineDb, QuotedColumnNamesKeepTheirQuotesOnEveryDriver) {
    for (const char* alias : {"PG", "LITE", "ODBCPG", "ODBCLITE"}) {
        SCOPED_TRACE(alias);
        auto db = connect(alias);
        Query q;
        q.setDatabase(db.get());
        // In the raw string, a doubled quote inside a quoted name stands for one quote: "a""b" is
        // a"b, """" is ", and "x""""y" is x""y.
        q.setSQL(R"(select 4 as "a""b", 5 as "Misto", 6 as """", 7 as "x""""y")");
        q.Open();
        ASSERT_EQ(q.FieldCount(), 4);
        EXPECT_EQ(q.Fields(0)->FieldName(), QStringLiteral("a\"b"));
        EXPECT_EQ(q.Fields(1)->FieldName(), QStringLiteral("Misto"));
        EXPECT_EQ(q.Fields(2)->FieldName(), QStringLiteral("\""));
        EXPECT_EQ(q.Fields(3)->FieldName(), QStringLiteral("x\"\"y"));
    }
}
