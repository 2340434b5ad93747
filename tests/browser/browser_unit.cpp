// Names quoted for the server, plans read from the server's own forms, and
// the statements a measured plan warns about.
#include "browser/browserquoting.h"
#include "browser/plancommand.h"
#include "browser/queryplan.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

// PostgreSQL leaves lower-case names bare but quotes capitals, keywords, non-ASCII letters, a
// leading digit and embedded quotes, which are doubled. Oracle is the reverse for case: upper case
// is bare and lower case is quoted. SQLite leaves mixed case bare but quotes a space.
TEST(BrowserQuoting, NamesAreQuotedOnlyWhereTheServerNeedsIt) {
    struct Case {
        SqlDialect server;
        const char* name;
        const char* quoted;
    } cases[] = {
        {SqlDialect::PostgreSQL, "zm_cli", "zm_cli"},
        {SqlDialect::PostgreSQL, "ZM_CLI", "\"ZM_CLI\""},
        {SqlDialect::PostgreSQL, "Tabela Mista", "\"Tabela Mista\""},
        {SqlDialect::PostgreSQL, "select", "\"select\""},
        {SqlDialect::PostgreSQL, "código", "\"código\""},
        {SqlDialect::PostgreSQL, "a\"b", "\"a\"\"b\""},
        {SqlDialect::PostgreSQL, "1abc", "\"1abc\""},
        {SqlDialect::Oracle, "ZM_CLI", "ZM_CLI"},
        {SqlDialect::Oracle, "zm_cli", "\"zm_cli\""},
        {SqlDialect::SQLite, "Pedidos", "Pedidos"},
        {SqlDialect::SQLite, "cid cli", "\"cid cli\""},
    };
    // The unquoted name is the failure message, so a failing case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(browserQuotedName(QString::fromUtf8(c.name), c.server),
                  QString::fromUtf8(c.quoted))
            << c.name;
    // SQLite's main schema is left off, while PostgreSQL quotes only the part that needs it.
    EXPECT_EQ(browserQualifiedName("main", "Pedidos", SqlDialect::SQLite), "Pedidos");
    EXPECT_EQ(browserQualifiedName("Misto", "t", SqlDialect::PostgreSQL), "\"Misto\".t");
    EXPECT_EQ(browserLiteral("o'neil", SqlDialect::PostgreSQL), "'o''neil'");
    // A backslash makes the PostgreSQL literal an E'' string with the backslash doubled and the
    // quote doubled. SQLite keeps the backslash as it is.
    EXPECT_EQ(browserLiteral("a\\'b", SqlDialect::PostgreSQL), "E'a\\\\''b'");
    EXPECT_EQ(browserLiteral("a\\b", SqlDialect::SQLite), "'a\\b'");
}

TEST(QueryPlanReader, APostgreSQLPlanBecomesATreeWithItsCostliestStepMarked) {
    const QString json =
        QString::fromUtf8(R"js([{"Plan": {"Node Type": "Hash Join", "Join Type": "Inner",
      "Startup Cost": 9.75, "Total Cost": 66.0, "Plan Rows": 3000, "Hash Cond": "(p.codcli = c.codcli)",
      "Plans": [
        {"Node Type": "Seq Scan", "Relation Name": "pedidos", "Schema": "s", "Alias": "p",
         "Startup Cost": 0, "Total Cost": 47.0, "Plan Rows": 3000},
        {"Node Type": "Hash", "Startup Cost": 6.0, "Total Cost": 6.0, "Plan Rows": 300,
         "Plans": [{"Node Type": "Seq Scan", "Relation Name": "zm_cli", "Schema": "s", "Alias": "c",
                    "Startup Cost": 0, "Total Cost": 6.0, "Plan Rows": 300}]}]},
      "Planning Time": 0.2}])js");
    // Reads the JSON form of a PostgreSQL plan: an array whose object holds "Plan" with nested
    // "Plans" and "Planning Time".
    const QueryPlan plan = PlanReader::fromPostgresJson(json);
    ASSERT_EQ(plan.roots.size(), 1);
    const PlanNode& join = plan.roots[0];
    EXPECT_EQ(join.operation, "Hash Join");
    ASSERT_EQ(join.children.size(), 2);
    EXPECT_EQ(join.children[0].relation, "s.pedidos p");
    // The mark goes by each step's own cost, its total minus its children's totals: join 66 - 47 -
    // 6 = 13, pedidos 47, Hash 6 - 6 = 0, zm_cli 6. Only pedidos gets it.
    EXPECT_TRUE(join.children[0].costliest) << "47 of 66";
    EXPECT_FALSE(join.children[1].costliest);
    EXPECT_FALSE(join.costliest) << "13 of 66";
    EXPECT_FALSE(plan.analyzed);
    EXPECT_EQ(plan.summary, "Planejamento: 0.20 ms");
    // Costs are printed without trailing zeros (66.0 as 66). The condition line is indented six
    // spaces and a child line starts "    -> ".
    EXPECT_TRUE(plan.text().startsWith(
        "Hash Join  (custo=9.75..66 linhas=3000)\n      Hash Cond: (p.codcli = c.codcli)\n"
        "    -> Seq Scan em s.pedidos p  (custo=0..47 linhas=3000)  <== mais custoso\n"))
        << plan.text().toStdString();
    // Text that is not plan JSON throws rather than giving an empty plan.
    EXPECT_THROW(PlanReader::fromPostgresJson(QStringLiteral("ERRO")), std::exception);
}

TEST(QueryPlanReader, SqliteRowsNestUnderTheirParents) {
    // Each row is id, parent, an unused field and the detail. Parent "0" makes a root, and row 7
    // with parent 5 nests under the second root.
    const QueryPlan plan =
        PlanReader::fromSqlite({{"3", "0", "0", "SCAN p"},
                                {"5", "0", "0", "SEARCH c USING INTEGER PRIMARY KEY (rowid=?)"},
                                {"7", "5", "0", "LIST SUBQUERY"}});
    ASSERT_EQ(plan.roots.size(), 2);
    EXPECT_EQ(plan.roots[1].children.value(0).operation, "LIST SUBQUERY");
    EXPECT_EQ(PlanReader::fromSqlite({}).roots.size(), 0);
}

TEST(PlanCommandWarning, StatementsThatMayChangeDataAreTold) {
    // A DELETE inside a WITH and a CALL count as changing data. Keywords inside a string literal
    // or a trailing comment do not, and neither does VALUES.
    for (const char* sql :
         {"delete from t", "WITH x AS (DELETE FROM t RETURNING *) SELECT * FROM x",
          "update t set a = 1", "insert into t values (1)", "call p()"})
        EXPECT_TRUE(PlanCommand::changesData(QString::fromUtf8(sql))) << sql;
    for (const char* sql : {"select * from t", "select 'delete' from t -- update", "values (1)"})
        EXPECT_FALSE(PlanCommand::changesData(QString::fromUtf8(sql))) << sql;
}
