// Live results: editing writes back exact values, locates rows by key or by
// all original values, refuses anything but plain columns of one table.
#include "enginefixture.h"

#include "engine/engineerror.h"
#include "support/qtprinters.h"
#include "support/typeprinters.h"

#include <QMap>

namespace {
// Twenty significant digits at numeric(20,6)'s full scale, more than a double keeps, so any trip
// through floating point would show in the server's text.
const char* amount1 = "12345678901234.123456";
const char* stamp1 = "2024-02-29 23:59:58.000001";
// A second exact pair; without a key, the later edit can find the row only by these values the
// earlier post wrote.
const char* amount2 = "98765432109876.000001";
const char* stamp2 = "1999-12-31 23:59:59.999999";
} // namespace

// Parameters: the alias, and whether id is the primary key.
class LiveDb : public EngineDb,
               public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

// With and without a primary key, on libpq and over ODBC: without a key the
// row is located by all original values, which must match the exact
// numeric, the microsecond timestamp and the binary value (which no edit may
// touch).
TEST_P(LiveDb, EditRoundTripKeepsExactValues) {
    const char* alias = std::get<0>(GetParam());
    const bool withKey = std::get<1>(GetParam());
    const QString t = schema + ".acc";
    // Without the key no column identifies a row, so the write-back must use every original value.
    admin("CREATE TABLE " + t + " (id int" + (withKey ? " PRIMARY KEY" : "") +
          ", amount numeric(20,6), at timestamp(6), note varchar(30), pic bytea)");
    // Row 2 differs in every value and holds a NULL picture.
    admin(QString("INSERT INTO %1 VALUES (1, %2, '%3', 'first', '\\x00ff0a5c27'), "
                  "(2, 1, '2000-01-01', 'second', NULL)")
              .arg(t, amount1, stamp1));
    // Reads row 1's picture back as hex text, or NULL, straight from the server.
    const auto picture = [&] {
        return admin("select coalesce(encode(pic, 'hex'), 'NULL') from " + t + " where id = 1");
    };
    auto db = connect(alias);
    Query q;
    q.setDatabase(db.get());
    q.setRequestLive(true);
    q.setSQL("select * from " + t + " order by id");
    q.Open();
    // Live editing needs an updatable result; the rest of the test rests on it.
    ASSERT_TRUE(q.CanModify());
    q.Edit();
    EXPECT_EQ(q.State(), dsEdit);
    q.FieldByName("note")->setAsString("edited");
    q.Post();
    EXPECT_EQ(q.State(), dsBrowse);
    // The ::text casts give the server's own text of the values, so the untouched amount and
    // timestamp must match the literals exactly.
    EXPECT_EQ(
        admin("select amount::text || '|' || at::text || '|' || note from " + t + " where id = 1"),
        QString("%1|%2|edited").arg(amount1, stamp1));
    EXPECT_EQ(picture(), "00ff0a5c27");

    // Write new exact values, then edit again locating by them.
    q.Edit();
    q.FieldByName("amount")->setValue(QString(amount2));
    q.FieldByName("at")->setValue(QString(stamp2));
    q.Post();
    // After Post the field's canonical value is the exact text written.
    EXPECT_EQ(q.FieldByName("amount")->canonical(), amount2);
    // This edit must locate row 1 by the values just posted, not by those first read.
    q.Edit();
    q.FieldByName("note")->setAsString("again");
    q.Post();
    EXPECT_EQ(
        admin("select amount::text || '|' || at::text || '|' || note from " + t + " where id = 1"),
        QString("%1|%2|again").arg(amount2, stamp2));
    EXPECT_EQ(picture(), "00ff0a5c27");

    // Insert and delete.
    q.Append();
    q.FieldByName("id")->setAsString("3");
    q.FieldByName("amount")->setAsString("0.000001");
    q.Post();
    EXPECT_EQ(admin("select amount::text from " + t + " where id = 3"), "0.000001");
    // Deletes row 1, leaving rows 2 and 3 on the server and in the query.
    q.First();
    q.Delete();
    EXPECT_EQ(adminCount("select count(*) from " + t), 2);
    EXPECT_EQ(q.RecordCount(), 2);
}

// Six cases, named for instance PGPrimaryKey or ORANoKey.
INSTANTIATE_TEST_SUITE_P(Key, LiveDb,
                         ::testing::Combine(::testing::Values("PG", "ODBCPG", "ORA"),
                                            ::testing::Values(true, false)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "PrimaryKey" : "NoKey");
                         });

class LivePostDb : public EngineDb,
                   public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};
// Each failing post is tried with and without a transaction started first; names like
// ODBCPGInside.
INSTANTIATE_TEST_SUITE_P(Transaction, LivePostDb,
                         ::testing::Combine(::testing::Values("PG", "ODBCPG"),
                                            ::testing::Values(true, false)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "Inside" : "Outside");
                         });

// Inside a transaction the failed posts must not break it; outside one they
// must leave none open and nothing half done.
TEST_P(LivePostDb, PostMatchingNoRowOrTwoRowsFailsAndChangesNothing) {
    const char* alias = std::get<0>(GetParam());
    const bool inTransaction = std::get<1>(GetParam());
    const QString t = schema + ".dup";
    admin("CREATE TABLE " + t + " (code int, name varchar(10))");
    // The first two rows are identical and the table has no key, so locating by original values
    // finds both.
    admin("INSERT INTO " + t + " VALUES (1, 'same'), (1, 'same'), (2, 'gone')");
    auto db = connect(alias);
    if (inTransaction)
        db->StartTransaction();
    Query q;
    q.setDatabase(db.get());
    q.setRequestLive(true);
    q.setSQL("select * from " + t + " order by code");
    q.Open();
    q.Edit();
    q.FieldByName("name")->setAsString("changed");
    try {
        // Matching two rows must throw with the match count in the message and change neither row.
        q.Post();
        FAIL() << "two rows match";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains("2 registros")) << e.what();
    }
    // A refused post leaves the record in edit, so Cancel is needed before moving on.
    EXPECT_EQ(q.State(), dsEdit);
    q.Cancel();
    // Delete locates the same way, so it meets both rows and throws too.
    EXPECT_THROW(q.Delete(), EngineError);

    q.Last();
    // Removes row 2 behind the query's back, so the next post matches no row at all.
    admin("DELETE FROM " + t + " WHERE code = 2");
    q.Edit();
    q.FieldByName("name")->setAsString("x");
    EXPECT_THROW(q.Post(), EngineError);
    q.Cancel();
    // Failures neither end the caller's transaction nor leave one open.
    EXPECT_EQ(db->InTransaction(), inTransaction);
    if (inTransaction)
        db->Commit();
    // Both identical rows are untouched; the total is 2 because admin deleted row 2.
    EXPECT_EQ(adminCount("select count(*) from " + t + " where name = 'same'"), 2);
    EXPECT_EQ(adminCount("select count(*) from " + t), 2);
}

// Another session's committed change to a column the user also changed is
// never overwritten without a word; a change to another column is kept.
TEST_P(LivePostDb, AColumnChangedByAnotherUserMeanwhileIsNotOverwritten) {
    const char* alias = std::get<0>(GetParam());
    const bool inTransaction = std::get<1>(GetParam());
    const QString t = schema + ".prices";
    admin("CREATE TABLE " + t + " (id int primary key, val numeric(10,2), note varchar(10))");
    admin("INSERT INTO " + t + " VALUES (1, 10.00, 'a'), (2, NULL, 'b')");
    auto db = connect(alias);
    if (inTransaction)
        db->StartTransaction();
    Query q;
    q.setDatabase(db.get());
    q.setRequestLive(true);
    q.setSQL("select * from " + t + " order by id");
    q.Open();
    // These commit over the admin connection after the query has read its rows.
    admin("UPDATE " + t + " SET val = 999.99 WHERE id = 1");
    admin("UPDATE " + t + " SET val = 5.00, note = 'outro' WHERE id = 2");
    // The key still matches row 1, but val's original value no longer does, so the post must be
    // refused.
    q.Edit();
    q.FieldByName("val")->setAsString("111.11");
    try {
        q.Post();
        FAIL() << "the row changed meanwhile";
    } catch (const EngineError& e) {
        // The table as the driver names it (quoted over ODBC).
        EXPECT_TRUE(e.message().startsWith("O registro não foi alterado: outro usuário o "
                                           "alterou ou excluiu em "))
            << e.what();
        // The message names the table either unquoted or with a closing double quote.
        EXPECT_TRUE(e.message().endsWith("prices depois que ele foi lido.") ||
                    e.message().endsWith("prices\" depois que ele foi lido."))
            << e.what();
    }
    EXPECT_EQ(q.State(), dsEdit);
    q.Cancel();
    // The other session's value survives.
    EXPECT_EQ(admin("select val::text from " + t + " where id = 1"), "999.99");

    // The original NULL no longer holds either.
    q.Next();
    q.Edit();
    q.FieldByName("val")->setAsString("7.00");
    EXPECT_THROW(q.Post(), EngineError);
    q.Cancel();
    EXPECT_EQ(admin("select val::text from " + t + " where id = 2"), "5.00");

    // Read again: the edit goes through, and only the changed column is written.
    q.Close();
    q.Open();
    q.Next();
    q.Edit();
    // Admin changes only note while the query edits only val; the post succeeds and 'terceiro'
    // stays, so note takes no part in locating or writing.
    admin("UPDATE " + t + " SET note = 'terceiro' WHERE id = 2");
    q.FieldByName("val")->setAsString("7.00");
    q.Post();
    EXPECT_EQ(db->InTransaction(), inTransaction);
    if (inTransaction)
        db->Commit();
    EXPECT_EQ(admin("select val::text || note from " + t + " where id = 2"), "7.00terceiro");
}

TEST_F(EngineDb, LiveRefusedForJoinViewAggregate) {
    admin("CREATE TABLE " + schema + ".a (id int primary key, x int)");
    admin("CREATE TABLE " + schema + ".b (id int primary key, y int)");
    admin("CREATE VIEW " + schema + ".v AS select * from " + schema + ".a");
    for (const char* alias : {"PG", "ODBCPG"}) {
        SCOPED_TRACE(alias);
        auto db = connect(alias);
        Query q;
        q.setDatabase(db.get());
        q.setRequestLive(true);
        // A join, a view, an aggregate, DISTINCT, GROUP BY and a computed column: none maps to
        // plain columns of one table.
        const QStringList refused = {
            "select a.* from %1.a a join %1.b b on a.id = b.id",
            "select * from %1.v",
            "select count(*) from %1.a",
            "select distinct x from %1.a",
            "select x from %1.a group by x",
            "select x + 1 as x from %1.a",
        };
        for (const QString& sql : refused) {
            q.setSQL(sql.arg(schema));
            // A live Open of any of these throws and leaves the query closed.
            EXPECT_THROW(q.Open(), EngineError) << sql.toStdString();
            EXPECT_FALSE(q.Active());
            // The same statement opens read-only, where CanModify is false and Edit throws; live
            // is requested again for the next statement.
            q.setRequestLive(false);
            q.Open(); // read-only works
            EXPECT_FALSE(q.CanModify());
            EXPECT_THROW(q.Edit(), EngineError);
            q.setRequestLive(true);
        }
    }
}

// qty holds values a double cannot: numeric(38,10) on the server, a 64-bit
// integer above 2^53 in SQLite.
TEST_F(EngineDb, LiveEditingOverSqliteAndOdbc) {
    // Thirty significant digits: fits numeric(38,10) but not a double.
    const QString serverQty = "98765432109876543210.0000000001";
    // Each alias finds what the one before it wrote (the two SQLite ones share a file).
    const QMap<QString, QPair<QString, QString>> qty = {
        {"LITE", {"9007199254740993", "9007199254740995"}},
        {"ODBCLITE", {"9007199254740995", "9007199254740997"}},
        {"ODBCPG", {"12345678901234567890.1234567891", serverQty}}};
    admin("CREATE TABLE " + schema +
          ".item (id int primary key, price numeric(10,2), name varchar(20), qty numeric(38,10))");
    admin("INSERT INTO " + schema +
          ".item VALUES (1, 10.50, 'pen', 1), "
          "(2, 3.25, 'clip', 12345678901234567890.1234567891)");
    {
        // The SQLite table is made through the engine on the LITE alias, in the fixture's file,
        // without live mode.
        auto lite = connect("LITE");
        Query q;
        q.setDatabase(lite.get());
        q.setSQL("CREATE TABLE item (id integer primary key, price numeric(10,2), "
                 "name varchar(20), qty integer)");
        q.ExecSQL();
        q.setSQL("INSERT INTO item VALUES (1, 10.50, 'pen', 1), (2, 3.25, 'clip', "
                 "9007199254740993)");
        q.ExecSQL();
    }
    // Order matters: ODBCLITE reads the qty LITE wrote to the shared file.
    for (const char* alias : {"LITE", "ODBCPG", "ODBCLITE"}) {
        // SQLite's table is unqualified; the server's lives in the test schema.
        const bool lite = QString(alias).contains("LITE");
        auto db = connect(alias);
        Query q;
        q.setDatabase(db.get());
        q.setRequestLive(true);
        q.setSQL("select id, price, name, qty from " + (lite ? QString("item") : schema + ".item") +
                 " order by id");
        q.Open();
        // Moves from row 1 to row 2, the one with the large qty.
        q.Next();
        EXPECT_EQ(q.FieldByName("qty")->AsString(), qty[alias].first) << alias;
        q.Edit();
        q.FieldByName("price")->setAsString("4.75");
        q.FieldByName("name")->setAsString(QString("clip-") + alias);
        q.FieldByName("qty")->setAsString(qty[alias].second);
        q.Post();
        // Read back through the same alias with a plain, read-only query.
        q.setRequestLive(false);
        q.setSQL("select name, qty from " + (lite ? QString("item") : schema + ".item") +
                 " where id = 2");
        q.Open();
        EXPECT_EQ(q.Fields(0)->AsString(), QString("clip-") + alias);
        EXPECT_EQ(q.Fields(1)->AsString(), qty[alias].second) << alias;
    }
    // Only ODBCPG wrote to the server's table, so these are its values.
    EXPECT_EQ(admin("select price::text from " + schema + ".item where id = 2"), "4.75");
    EXPECT_EQ(admin("select qty::text from " + schema + ".item where id = 2"), serverQty);
}
