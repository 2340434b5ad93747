// Names written so the server reads back the same name.
#include "sql/identifiers.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace SqlIdentifiers;

TEST(SqlIdentifiers, QuotedExactlyWhenTheServerWouldReadAnotherName) {
    using D = SqlDialect;
    struct Case {
        D dialect;
        QString name;
        QChar quote;
        QString written;
    } cases[] = {
        // PostgreSQL folds bare names to lower case.
        {D::PostgreSQL, "movimentos", u'"', "movimentos"},
        {D::PostgreSQL, "Movimentos", u'"', "\"Movimentos\""},
        {D::PostgreSQL, "DataPedido", u'"', "\"DataPedido\""},
        {D::PostgreSQL, "UPPER", u'"', "\"UPPER\""},
        {D::PostgreSQL, "upper", u'"', "upper"},
        {D::PostgreSQL, "user", u'"', "\"user\""}, // reserved
        {D::PostgreSQL, "order", u'"', "\"order\""},
        {D::PostgreSQL, "name", u'"', "name"}, // a keyword it does not reserve
        {D::PostgreSQL, "nome do cliente", u'"', "\"nome do cliente\""},
        {D::PostgreSQL, "di\"z", u'"', "\"di\"\"z\""},
        {D::PostgreSQL, "1a", u'"', "\"1a\""},
        {D::PostgreSQL, "a$b_1", u'"', "a$b_1"},
        {D::PostgreSQL, "preço", u'"', "\"preço\""},
        {D::PostgreSQL, "", u'"', "\"\""},
        // Oracle folds to upper case and allows #.
        {D::Oracle, "ZM_CLI", u'"', "ZM_CLI"},
        {D::Oracle, "zm_cli", u'"', "\"zm_cli\""},
        {D::Oracle, "NUM#1", u'"', "NUM#1"},
        {D::Oracle, "LEVEL", u'"', "\"LEVEL\""},
        // SQLite compares names without case.
        {D::SQLite, "DataPedido", u'"', "DataPedido"},
        {D::SQLite, "group", u'"', "\"group\""},
        {D::SQLite, "a b", u'"', "\"a b\""},
        // The connection's own quote character.
        {D::Generic, "Nome Cliente", u'`', "`Nome Cliente`"},
        {D::Generic, "a]b", u'[', "[a]]b]"},
        {D::Generic, "MixedCase", u'"', "\"MixedCase\""},
        {D::Generic, "plain", u'"', "plain"},
        {D::Generic, "PLAIN", u'"', "PLAIN"},
        {D::Generic, "select", u'"', "\"select\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(quoteIdentifierIfNeeded(c.name, c.dialect, c.quote), c.written);
        // What is written reads back as the name.
        EXPECT_EQ(nameOf(c.written, c.dialect, c.quote),
                  c.dialect == D::PostgreSQL || c.dialect == D::Oracle || c.written != c.name
                      ? c.name
                      : c.written);
    }
}
