// The SQL reader: token classes, text left open across lines, and the
// statement splitter with the statement at the cursor.
#include "sql/sqllexer.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace SqlLexer;

namespace {

// The text of every token of a kind, in order.
QStringList ofKind(const QString& text, TokenKind kind, Dialect dialect) {
    // Appends in the order tokens() yields them, so each expected list checks the order of the
    // tokens as well as their text.
    QStringList out;
    for (const Token& t : tokens(text, dialect))
        if (t.kind == kind)
            out << text.mid(t.start, t.length);
    return out;
}

// Turns each Range from statements() into its text; an empty list means no statement was found, as
// for a text of only blanks and comments.
QStringList statementTexts(const QString& text, Dialect dialect) {
    QStringList out;
    for (const Range& r : statements(text, dialect))
        out << text.mid(r.start, r.length);
    return out;
}

} // namespace

TEST(SqlLexer, TokenClassesByDialect) {
    // The semicolons sit in a dollar-quoted string, a quoted identifier, a line comment and a
    // nested block comment, so only the one after t should come out as a Semicolon token.
    const QString pg = QStringLiteral(
        "select E'it\\'s', $f$a;'b$f$, \"Na;me\", 12.5e3 -- fim;\n/* a /* b */ ; */ x$1 from t;");
    // In E'it\\'s' the backslash escapes the quote, so the literal runs on to the later quote
    // instead of ending after "it".
    EXPECT_EQ(ofKind(pg, TokenKind::String, Dialect::PostgreSQL),
              QStringList({"E'it\\'s'", "$f$a;'b$f$"}));
    EXPECT_EQ(ofKind(pg, TokenKind::QuotedIdentifier, Dialect::PostgreSQL),
              QStringList({"\"Na;me\""}));
    EXPECT_EQ(ofKind(pg, TokenKind::Number, Dialect::PostgreSQL), QStringList({"12.5e3"}));
    EXPECT_EQ(ofKind(pg, TokenKind::Comment, Dialect::PostgreSQL),
              QStringList({"-- fim;", "/* a /* b */ ; */"}));
    // x$1 is one Word, so a $ inside a word opens no dollar quote.
    EXPECT_EQ(ofKind(pg, TokenKind::Word, Dialect::PostgreSQL),
              QStringList({"select", "x$1", "from", "t"}));
    EXPECT_EQ(ofKind(pg, TokenKind::Semicolon, Dialect::PostgreSQL).size(), 1);

    // Oracle: q'[...]' strings, block comments do not nest, no dollar quotes.
    const QString ora = QStringLiteral("select q'[it's]', nq'{a}', '' from dual /* a /* b */ c */");
    // q'[it's]' ends only at ]', so the apostrophe inside is text; the n prefix is kept in the
    // token, and '' is a String of its own.
    EXPECT_EQ(ofKind(ora, TokenKind::String, Dialect::Oracle),
              QStringList({"q'[it's]'", "nq'{a}'", "''"}));
    EXPECT_EQ(ofKind(ora, TokenKind::Comment, Dialect::Oracle), QStringList({"/* a /* b */"}));
    // Without PostgreSQL's dollar quotes, $$a$$ yields no String at all.
    EXPECT_EQ(ofKind(QStringLiteral("$$a$$"), TokenKind::String, Dialect::Generic), QStringList());
    // isKeyword takes no dialect and matches regardless of case, as "Returning" shows.
    EXPECT_TRUE(isKeyword(u"select"));
    EXPECT_TRUE(isKeyword(u"Returning"));
    EXPECT_FALSE(isKeyword(u"zm_cli"));
}

TEST(SqlLexer, LineByLineReadsAsTheWholeText) {
    const QStringList lines = {QStringLiteral("select $body$ a"), QStringLiteral("'b' $body$, 'x"),
                               QStringLiteral("y' /* c /* d"), QStringLiteral("*/ e */ z")};
    // One State is shared by all four calls: each line starts in the mode the previous line left
    // open and updates it.
    State state;
    QList<TokenKind> kinds;
    for (const QString& line : lines)
        for (const Token& t : tokens(line, Dialect::PostgreSQL, &state))
            kinds << t.kind;
    // The last line closes both levels of the nested comment, so the State ends equal to a default
    // one.
    EXPECT_EQ(state, State());
    QList<TokenKind> whole;
    for (const Token& t : tokens(lines.join(QLatin1Char('\n')), Dialect::PostgreSQL))
        if (t.kind != TokenKind::Space)
            whole << t.kind;
    // The joined text has newlines where the separate lines have none, so Space tokens differ and
    // both lists drop them.
    kinds.removeAll(TokenKind::Space);
    // The line breaks split open strings and comments in two tokens each.
    QList<TokenKind> merged;
    // Merges runs of the same kind, so a string or comment split over two lines counts once; a run
    // of Words is kept, since two words in a row are separate tokens in either reading.
    for (TokenKind k : kinds)
        if (merged.isEmpty() || merged.last() != k || k == TokenKind::Word)
            merged << k;
    EXPECT_EQ(merged, whole);

    // An unclosed literal leaves the mode at String, which the next line's call would resume from.
    State open;
    tokens(u"select 'abc", Dialect::Generic, &open);
    EXPECT_EQ(open.mode, State::String);
}

// Each statement comes back without its semicolon and without blanks or comments at either end,
// while an empty piece between semicolons yields nothing.
TEST(SqlLexer, StatementsSplitAtSemicolonsOutsideQuotesAndComments) {
    struct Case {
        QString text;
        QStringList statements;
    };
    const QList<Case> cases = {
        {QStringLiteral("select 1; select 2;"), {"select 1", "select 2"}},
        {QStringLiteral("select ';' ; select \";\""), {"select ';'", "select \";\""}},
        {QStringLiteral("-- a; b\nselect 1 /* ; */;\n\n;  -- fim"), {"select 1"}},
        {QStringLiteral("create function f() returns int as $$ select 1; $$ language sql; select "
                        "f()"),
         {"create function f() returns int as $$ select 1; $$ language sql", "select f()"}},
        {QStringLiteral("select E'\\';' ; x"), {"select E'\\';'", "x"}},
        {QStringLiteral("  \n -- só comentário ; \n"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statementTexts(c.text, Dialect::PostgreSQL), c.statements)
            << c.text.toStdString();
}

TEST(SqlLexer, StatementAtTheCursor) {
    // "select 1;" takes positions 0 to 8 with the semicolon at 8, the newline is at 9, and the
    // second statement starts at 10.
    const QString text = QStringLiteral("select 1;\nselect ';'\n  from t;\n\nselect 3");
    const auto at = [&](qsizetype position) {
        const Range r = statementAt(text, position, Dialect::PostgreSQL);
        return text.mid(r.start, r.length);
    };
    const QString second = QStringLiteral("select ';'\n  from t");
    EXPECT_EQ(at(0), "select 1") << "the first character";
    EXPECT_EQ(at(8), "select 1") << "right before its semicolon";
    EXPECT_EQ(at(9), "select 1") << "right after its semicolon, the line's rest blank";
    EXPECT_EQ(at(10), second) << "on the next line, the next";
    // indexOf from 11 finds the semicolon inside ';', and the cursor just before it still belongs
    // to the second statement.
    EXPECT_EQ(at(text.indexOf(u';', 11) - 1), second) << "the semicolon inside the string";
    // One past the index of "t;" puts the cursor between t and its semicolon.
    EXPECT_EQ(at(text.indexOf(QStringLiteral("t;")) + 1), second);
    // The cursor at the start of the blank line: no semicolon ends on that line, so it belongs to
    // the statement that follows.
    EXPECT_EQ(at(text.indexOf(QStringLiteral("\n\n")) + 1), "select 3");
    EXPECT_EQ(at(text.size()), "select 3") << "the last character";
    // Blank lines after the last semicolon: the cursor at the end falls back to the last statement
    // rather than to an empty range.
    const QString trailing = QStringLiteral("select 1;\nselect 2;\n\n  ");
    const Range r = statementAt(trailing, trailing.size(), Dialect::PostgreSQL);
    EXPECT_EQ(trailing.mid(r.start, r.length), "select 2") << "blank space after the last one";
    // A text of only a comment holds no statement, so the Range is empty.
    EXPECT_TRUE(statementAt(u"  -- nada", 3, Dialect::PostgreSQL).isEmpty());
}

// Where the cursor rests decides: (text with | at the cursor, dialect) ->
// the statement Ctrl+Enter runs.
TEST(SqlLexer, StatementAtTheCursorTable) {
    using D = Dialect;
    struct Case {
        D dialect;
        QString text;
        QString statement;
    } cases[] = {
        // Right after a semicolon, with only blanks or a comment up to it on
        // its line: the statement it ends.
        {D::PostgreSQL, "select 1;\nselect 2 as dois;|\nselect 3;", "select 2 as dois"},
        {D::PostgreSQL, "select 1;\nselect 2 as dois;  |\nselect 3;", "select 2 as dois"},
        {D::PostgreSQL, "select 1;\nselect 2; /* fim */ |\nselect 3;", "select 2"},
        {D::PostgreSQL, "select 1;\nselect 2; -- fim|\nselect 3;", "select 2"},
        {D::PostgreSQL, "select 1;\nselect 2;\n|select 3;", "select 3"},
        {D::PostgreSQL, "select 1; |select 2", "select 2"},
        {D::PostgreSQL, "select 1;|", "select 1"},
        {D::PostgreSQL, "|select 1; select 2", "select 1"},
        {D::PostgreSQL, "select 1; select 2|", "select 2"},
        {D::PostgreSQL, "|", ""},
        {D::PostgreSQL, ";|;", ""},
        // Semicolons inside quotes and comments split nothing.
        {D::PostgreSQL,
         "create function f() returns int as $body$ begin return 1; end $body$ language plpgsql;"
         "\nselect 2;",
         "create function f() returns int as $body$ begin return 1; end $body$ language plpgsql"},
        {D::PostgreSQL, "create function f() as $$ begin re|turn 1; end $$;\nselect 2",
         "create function f() as $$ begin return 1; end $$"},
        {D::PostgreSQL, "select E'\\';'|; select 2", "select E'\\';'"},
        {D::PostgreSQL, "select /* a /* ; */ ; */ 1|; select 2", "select /* a /* ; */ ; */ 1"},
        {D::Oracle, "select q'[;]' from dual;| select 2 from dual", "select q'[;]' from dual"},
        {D::Generic, "select '$$' ;|\nselect '$$'", "select '$$'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString text = c.text;
        // The marker is removed before the call, so cursor is the index where | stood in the text
        // without it; ";|;" shows an empty piece between semicolons gives an empty text.
        const qsizetype cursor = text.indexOf(u'|');
        text.remove(cursor, 1);
        const Range r = statementAt(text, cursor, c.dialect);
        EXPECT_EQ(text.mid(r.start, r.length), c.statement);
    }
}
