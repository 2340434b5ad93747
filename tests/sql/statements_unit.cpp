// Which texts are SELECTs, how a live query is folded, and how a text of
// several statements splits.
#include "sql/casefolding.h"
#include "sql/scriptstatements.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

// isSelect only checks whether the first six characters are "select" when folded: anything before
// the word, even a comment or parenthesis, makes it false, and whatever follows is ignored, as
// "selected_rows" shows.
TEST(SelectTest, OnlyTheFirstSixCharactersDecide) {
    struct Case {
        const char* text;
        bool select;
    } cases[] = {
        {"select * from t", true},
        {"SeLeCt 1", true},
        {"selected_rows", true},
        {"select", true},
        {"selec", false},
        {"(select 1 from dual)", false},
        {"-- comment\nselect 1", false},
        {"/* c */ select 1", false},
        {"with x as (select 1) select * from x", false},
        {"update t set a = 1", false},
        {"", false},
        {"s\u00C9lect 1", false}, // only ASCII letters fold
    };
    // The cases are UTF-8 char literals, so fromUtf8 turns the escaped accented letter into one
    // QString character.
    for (const Case& c : cases)
        EXPECT_EQ(CaseFolding::isSelect(QString::fromUtf8(c.text)), c.select) << c.text;
}

// kind 0 upper-cases and kind 1 lower-cases, while other values such as 2 and 7 return the text
// unchanged; string literals, quoted identifiers and comments keep their case in every case
// listed.
TEST(CaseFolding, OnlyUnquotedTextFoldsByKind) {
    struct Case {
        int kind;
        const char* in;
        const char* out;
    } cases[] = {
        {0, "select nome from clientes where nome = 'abc'",
         "SELECT NOME FROM CLIENTES WHERE NOME = 'abc'"},
        {1, "SELECT NOME FROM CLIENTES WHERE NOME = 'ABC'",
         "select nome from clientes where nome = 'ABC'"},
        {2, "SELECT nome FROM Clientes WHERE nome = 'Abc' -- Don't", //
         "SELECT nome FROM Clientes WHERE nome = 'Abc' -- Don't"},
        {7, "Select X", "Select X"},
        // A doubled quote keeps the rest of the literal as typed.
        {0, "select 'it''s Ok' as a", "SELECT 'it''s Ok' AS A"},
        {1, "SELECT 'A' || 'B''C' X", "select 'A' || 'B''C' x"},
        // Double-quoted identifiers name the object exactly.
        {1, "SELECT \"RsMixed\" FROM \"Tab\"\"X\" T", "select \"RsMixed\" from \"Tab\"\"X\" t"},
        {0, "select \"Nome\" from t", "SELECT \"Nome\" FROM T"},
        // Comments stay as typed, and an apostrophe in one opens nothing.
        {0, "select a -- don't\nfrom t where nome = 'ABC'",
         "SELECT A -- don't\nFROM T WHERE NOME = 'ABC'"},
        {1, "SELECT A /* Don't */ FROM T WHERE B = 'ABC'",
         "select a /* Don't */ from t where b = 'ABC'"},
        {1, "SELECT /* A /* Nested */ Still */ X", "select /* A /* Nested */ Still */ x"},
        {0, "select /* a /* b */ c */ x", "SELECT /* a /* b */ C */ X"},
        {1, "SELECT 1 -- Last Line", "select 1 -- Last Line"},
        {1, "SELECT '--Not' X", "select '--Not' x"},
        // PostgreSQL: E'' strings with backslash escapes, dollar quotes.
        {1, "SELECT E'It\\'s ABC' X, e'\\\\' Y", "select E'It\\'s ABC' x, e'\\\\' y"},
        {1, "SELECT $$ABC$$ X", "select $$ABC$$ x"},
        {1, "SELECT $Tag$It's $$ ABC$Tag$ X", "select $Tag$It's $$ ABC$Tag$ x"},
        {1, "SELECT $TAG$A$tag$B$TAG$ X", "select $TAG$A$tag$B$TAG$ x"},
        {1, "SELECT A$B FROM T WHERE C = $1 AND D = 'X'",
         "select a$b from t where c = $1 and d = 'X'"},
        // Oracle: q'' with any delimiter; E'' and $$ mean nothing there.
        {0, "select q'[It's Abc]' a, Q'{x}' b, nq'<y>' c, q'!z!' d from t",
         "SELECT q'[It's Abc]' A, Q'{x}' B, nq'<y>' C, q'!z!' D FROM T"},
        {0, "select e'a\\' b", "SELECT E'a\\' B"},
        {1, "SELECT Q'[Ab]'", "select q'[Ab]'"},
        // Anything left open runs unchanged to the end.
        {1, "SELECT 'Abc FROM T", "select 'Abc FROM T"},
        {1, "SELECT \"Abc FROM T", "select \"Abc FROM T"},
        {1, "SELECT $q$Abc FROM T", "select $q$Abc FROM T"},
        {0, "select a /* Open", "SELECT A /* Open"},
        // Accented letters never change.
        {0, "select \u00e9t\u00e9 from t", "SELECT \u00e9T\u00e9 FROM T"},
        {1, "SELECT \u00c9T\u00c9", "select \u00c9t\u00c9"},
        {1, "", ""},
    };
    // The kind goes into the failure message because the same input can fold differently under
    // another kind.
    for (const Case& c : cases)
        EXPECT_EQ(CaseFolding::foldLiveQuery(QString::fromUtf8(c.in), c.kind),
                  QString::fromUtf8(c.out))
            << c.kind << " " << c.in;
}

// The statements a text of several runs one after another; a procedural
// body keeps its inner semicolons.
TEST(ScriptStatements, SplitsAtSemicolonsButKeepsBodiesWhole) {
    using D = SqlLexer::Dialect;
    // Unlike a plain split at semicolons, a BEGIN ... END body stays one statement, while BEGIN
    // used as a transaction command ends at its semicolon; in the trigger case the END of the CASE
    // expression does not close the body.
    struct Case {
        D dialect;
        QString text;
        QStringList statements;
    } cases[] = {
        {D::PostgreSQL, "select 1; select 2;", {"select 1", "select 2"}},
        {D::PostgreSQL, "select ';'; -- a; b\n select $$x;y$$", {"select ';'", "select $$x;y$$"}},
        {D::PostgreSQL,
         "begin; update t set a = 1; commit;",
         {"begin", "update t set a = 1", "commit"}},
        {D::PostgreSQL,
         "create function f() returns int language sql begin atomic select 1; end; select f()",
         {"create function f() returns int language sql begin atomic select 1; end", "select f()"}},
        {D::Generic,
         "create trigger tx after insert on x begin insert into l values (1); "
         "update l set n = case when n > 1 then 0 else n end; end; select 1",
         {"create trigger tx after insert on x begin insert into l values (1); "
          "update l set n = case when n > 1 then 0 else n end; end",
          "select 1"}},
        {D::Generic, "BEGIN TRANSACTION; delete from t", {"BEGIN TRANSACTION", "delete from t"}},
        {D::Oracle, "begin p(1); p(2); end;", {"begin p(1); p(2); end"}},
        {D::Oracle,
         "select 1 from dual; select 2 from dual",
         {"select 1 from dual", "select 2 from dual"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStringList got;
        // The ranges index into c.text and leave out the semicolons, so mid gives each statement
        // as expected.
        for (const SqlLexer::Range& r : ScriptStatements::split(c.text, c.dialect))
            got << c.text.mid(r.start, r.length);
        EXPECT_EQ(got, c.statements);
    }
}

// firstWord skips leading blanks and both kinds of comment and returns the word upper-cased; a
// text starting with a parenthesis, or an empty one, gives an empty string.
TEST(ScriptStatements, FirstWordSkipsCommentsAndBlanks) {
    EXPECT_EQ(ScriptStatements::firstWord(u" -- a\n /* b */ with x as (select 1) select 2",
                                          SqlDialect::PostgreSQL),
              "WITH");
    EXPECT_EQ(ScriptStatements::firstWord(u"(select 1)", SqlDialect::Generic), "");
    EXPECT_EQ(ScriptStatements::firstWord(u"", SqlDialect::Generic), "");
}
