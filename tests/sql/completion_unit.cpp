// Completion as a table of (text, cursor, dialect) -> what is offered.
#include "sql/completion.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

using SqlCompletion::Kind;

namespace {

SqlCatalogue shop(QChar quote = u'"') {
    return SqlCatalogue(
        {
            {"estoque", "movimentos", {"id", "DataPedido", "quantidade"}},
            {"estoque", "Movimentos", {"Id", "Nota"}},
            {"public", "clientes", {"id_cliente", "cidade", "nome do cliente", "order"}},
            {"public", "UPPER", {"a"}},
            {"public", "upper", {"b"}},
            {"public", "pedidos", {"id_pedido", "id_cliente", "total"}},
        },
        {{"public", "total_pedido"}}, quote);
}

// The text with | marking the cursor.
SqlCompletion::Completion at(const QString& marked, SqlDialect dialect,
                             const SqlCatalogue& catalogue = shop()) {
    QString text = marked;
    const qsizetype cursor = text.indexOf(u'|');
    text.remove(cursor, 1);
    return SqlCompletion::complete(text, cursor, catalogue, dialect);
}

} // namespace

TEST(SqlCompletion, NamesAreWrittenAsTheServerReadsThemBack) {
    using D = SqlDialect;
    struct Case {
        D dialect;
        QString text;
        QStringList offered; // the first ones, in order
    } cases[] = {
        // PostgreSQL folds to lower case: mixed and upper case go quoted.
        {D::PostgreSQL, "select * from estoque.|", {"movimentos", "\"Movimentos\""}},
        {D::PostgreSQL, "select * from estoque.Mov|", {"movimentos", "\"Movimentos\""}},
        {D::PostgreSQL,
         "select m.| from estoque.movimentos m",
         {"id", "\"DataPedido\"", "quantidade"}},
        {D::PostgreSQL, "select * from upp|", {"\"UPPER\"", "upper"}},
        {D::PostgreSQL,
         "select c.| from clientes c",
         {"id_cliente", "cidade", "\"nome do cliente\"", "\"order\""}},
        // What the user opened in quotes stays quoted.
        {D::PostgreSQL, "select c.\"no| from clientes c", {"\"nome do cliente\""}},
        {D::PostgreSQL, "select c.\"id| from clientes c", {"\"id_cliente\""}},
        // SQLite compares without case: no quotes for case alone.
        {D::SQLite, "select m.| from movimentos m", {"id", "DataPedido", "quantidade"}},
        // Oracle folds to upper case.
        {D::Oracle, "select * from estoque.|", {"\"movimentos\"", "\"Movimentos\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QStringList got = at(c.text, c.dialect).texts();
        EXPECT_EQ(got.mid(0, c.offered.size()), c.offered) << got.join(u' ').toStdString();
    }
    // The connection's own quote character.
    EXPECT_EQ(at("select c.| from clientes c", D::Generic, shop(u'`')).texts(),
              QStringList({"id_cliente", "cidade", "`nome do cliente`", "`order`"}));
}

TEST(SqlCompletion, ColumnsFunctionsAndRoutinesWithoutAPrefix) {
    using D = SqlDialect;
    // Columns of the tables the statement reads, also unqualified.
    auto c = at("select * from clientes c where ci|", D::PostgreSQL);
    EXPECT_EQ(c.texts(), QStringList({"cidade"}));
    EXPECT_EQ(c.start, QString("select * from clientes c where ").size());
    EXPECT_EQ(c.typed, "ci");
    c = at("select | from pedidos p join clientes c on c.id_cliente = p.id_cliente", D::PostgreSQL);
    EXPECT_EQ(c.texts().mid(0, 5),
              QStringList({"id_pedido", "id_cliente", "total", "cidade", "\"nome do cliente\""}));
    // The server's functions and the database's own routines, in the case typed.
    EXPECT_TRUE(at("select su|", D::PostgreSQL).texts().contains("sum"));
    EXPECT_TRUE(at("SELECT SU|", D::PostgreSQL).texts().contains("SUM"));
    EXPECT_TRUE(at("select no|", D::PostgreSQL).texts().contains("now"));
    EXPECT_EQ(at("select total_|", D::PostgreSQL).texts(), QStringList({"total_pedido"}));
    EXPECT_EQ(at("select total_|", D::PostgreSQL).candidates.front().kind, Kind::Routine);
    EXPECT_TRUE(at("select nv|", D::Oracle).texts().contains("nvl"));
    // Keywords in the case the user writes.
    EXPECT_EQ(at("select * from clientes wh|", D::PostgreSQL).texts(),
              QStringList({"when", "where"}));
    EXPECT_EQ(at("SELECT * FROM clientes WH|", D::PostgreSQL).texts(),
              QStringList({"WHEN", "WHERE"}));
    EXPECT_TRUE(at("select * from clientes |", D::PostgreSQL).texts().contains("where"));
    EXPECT_TRUE(at("|", D::PostgreSQL).texts().contains("SELECT")) << "the cursor at 0";
    // A table's place offers tables, not columns.
    EXPECT_EQ(at("select * from cl|", D::PostgreSQL).texts(), QStringList({"clientes"}));
}

TEST(SqlCompletion, AnExactMatchOffersNothingMoreToChoose) {
    using D = SqlDialect;
    EXPECT_TRUE(at("select c.id_cliente| from clientes c", D::PostgreSQL).exact);
    EXPECT_FALSE(at("select c.id_clien| from clientes c", D::PostgreSQL).exact);
    EXPECT_TRUE(at("select * from clientes where|", D::PostgreSQL).exact);
    // Typed bare, the server would read another name: not exact.
    EXPECT_FALSE(at("select m.datapedido| from estoque.movimentos m", D::PostgreSQL).exact);
}

TEST(SqlCompletion, NothingInsideStringsCommentsAndNumbers) {
    using D = SqlDialect;
    const QString texts[] = {
        "select 'ci|' from clientes", "select 1 -- ci|",   "select /* a /* ci| */ */ 1",
        "select $t$ ci| $t$",         "select E'\\' ci|'", "select 12|",
    };
    for (const QString& t : texts)
        EXPECT_TRUE(at(t, D::PostgreSQL).candidates.isEmpty()) << t.toStdString();
    EXPECT_TRUE(at("select q'[ ci| ]' from dual", D::Oracle).candidates.isEmpty());
    // The cursor at the text's end after a semicolon: a new statement.
    EXPECT_TRUE(at("select 1;|", D::PostgreSQL).texts().contains("SELECT") ||
                at("select 1;|", D::PostgreSQL).texts().contains("select"));
    EXPECT_FALSE(SqlCompletion::complete(u"", 0, shop(), D::PostgreSQL).candidates.isEmpty());
}
