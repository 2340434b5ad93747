// The editor's colours from the SQL lexer: each token class, text left open
// across lines, recolouring after an edit, and only the lines shown.
#include "editor/sqlhighlighter.h"
#include "support/qtprinters.h"
#include "widgets/sqleditor.h"

#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

using SqlLexer::Dialect;
using SqlLexer::TokenKind;

// A real editor shown on screen together with its highlighter. The dialect is read through the
// lambda on each use, so assigning dialect switches the lexer at the next highlight. Members are
// built in declaration order, so editor and dialect exist before the highlighter takes them.
struct Shown {
    SqlEditor editor;
    Dialect dialect = Dialect::PostgreSQL;
    SqlHighlighter* highlighter;
    Shown() : highlighter(new SqlHighlighter(editor, [this] { return dialect; })) {
        editor.resize(600, 300);
        editor.show();
        // Exposure is awaited because only the lines on screen get coloured.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&editor));
    }
    // The foreground of the character at column of line, after painting.
    QColor colourAt(int line, int column) {
        // The visible lines are highlighted first, and then the block's layout format ranges are
        // searched for one that covers the column. An invalid QColor means no range covers it,
        // which is the editor's plain text colour.
        highlighter->highlightVisible();
        const QTextBlock block = editor.document()->findBlockByNumber(line);
        for (const QTextLayout::FormatRange& r : block.layout()->formats())
            if (column >= r.start && column < r.start + r.length)
                return r.format.foreground().color();
        return {};
    }
    // The expected colour comes from the highlighter's own table, so the tests check which class a
    // character got rather than particular colours.
    QColor of(TokenKind kind, bool keyword = false) {
        return SqlHighlighter::formatOf(kind, keyword).foreground().color();
    }
};

} // namespace

TEST(SqlHighlighter, EachTokenClassHasItsColour) {
    Shown s;
    s.editor.setText(QStringLiteral("SELECT E'a\\'b', \"Nome\", 42, $f$x$f$ -- nota\n"
                                    "from zm_cli /* um\ndois */ where x = 'abc"));
    EXPECT_EQ(s.colourAt(0, 0), s.of(TokenKind::Word, true)); // SELECT
    EXPECT_EQ(s.colourAt(0, 8), s.of(TokenKind::String));     // E'a\'b'
    EXPECT_EQ(s.colourAt(0, 17), s.of(TokenKind::QuotedIdentifier));
    EXPECT_EQ(s.colourAt(0, 25), s.of(TokenKind::Number));
    EXPECT_EQ(s.colourAt(0, 30), s.of(TokenKind::String)); // $f$x$f$
    EXPECT_EQ(s.colourAt(0, 40), s.of(TokenKind::Comment));
    EXPECT_EQ(s.colourAt(1, 0), s.of(TokenKind::Word, true)); // from
    EXPECT_EQ(s.colourAt(1, 6), QColor()) << "a name keeps the text colour";
    EXPECT_EQ(s.colourAt(2, 0), s.of(TokenKind::Comment)) << "the comment goes on";
    EXPECT_EQ(s.colourAt(2, 9), s.of(TokenKind::Word, true)); // where
    // Each class colour must be dark, with HSL lightness under 100 out of 255.
    for (QColor c : {s.of(TokenKind::Word, true), s.of(TokenKind::String), s.of(TokenKind::Comment),
                     s.of(TokenKind::Number), s.of(TokenKind::QuotedIdentifier)})
        EXPECT_LT(c.lightness(), 100) << "readable on the pale background";

    // Oracle reads q'[...]' as a string; PostgreSQL does not.
    s.editor.setText(QStringLiteral("select q'[it's]' from dual"));
    // In "select q'[it's]' from dual", column 13 is the s right after the quote at 12. PostgreSQL
    // closes a string '[it' at that quote, while Oracle keeps the whole q'[...]' as one string.
    EXPECT_NE(s.colourAt(0, 13), s.of(TokenKind::String));
    s.dialect = Dialect::Oracle;
    EXPECT_EQ(s.colourAt(0, 13), s.of(TokenKind::String));
}

TEST(SqlHighlighter, AnEditRecoloursTheLinesAfterItAndOnlyTheShownOnesAreRead) {
    Shown s;
    QString text;
    // 20000 lines, far more than fit in the 300-pixel-high editor, so most of them are never
    // shown.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("select %1 from t;\n").arg(i);
    s.editor.setText(text);
    EXPECT_EQ(s.colourAt(3, 0), s.of(TokenKind::Word, true));
    EXPECT_TRUE(s.editor.document()->findBlockByNumber(15000).layout()->formats().isEmpty())
        << "a line never shown is not coloured";

    // Opening a comment on the first line turns the shown lines into comment.
    QTextCursor cursor(s.editor.document());
    cursor.insertText(QStringLiteral("/* "));
    EXPECT_EQ(s.colourAt(5, 2), s.of(TokenKind::Comment));
    cursor.movePosition(QTextCursor::Start);
    cursor.deleteChar();
    EXPECT_EQ(s.colourAt(5, 0), s.of(TokenKind::Word, true)) << "closed again";

    // Far down, the state comes from every line before.
    QTextCursor top(s.editor.document());
    top.insertText(QStringLiteral("select $$ aberto\n"));
    s.editor.moveCursor(QTextCursor::End);
    s.editor.ensureCursorVisible();
    // The text ends with "\n", so the last block is empty. The block before it is the last SQL
    // line, which is coloured as string only if the unclosed $$ from the top was carried through
    // every block.
    const int last = s.editor.document()->blockCount() - 2;
    EXPECT_EQ(s.colourAt(last, 0), s.of(TokenKind::String));
}

// Undo and redo give back the colours with the text, at once.
TEST(SqlHighlighter, UndoAndRedoKeepTheColours) {
    Shown s;
    s.editor.setText(QStringLiteral("select 'abc' from t"));
    s.editor.setFocus();
    s.editor.moveCursor(QTextCursor::End);
    EXPECT_EQ(s.colourAt(0, 0), s.of(TokenKind::Word, true));
    // The original text is 19 characters, so after the typed text where starts at column 20.
    QTest::keyClicks(&s.editor, QStringLiteral(" where x = 1"));
    EXPECT_EQ(s.colourAt(0, 20), s.of(TokenKind::Word, true)); // where
    // A single Ctrl+Z takes back all the typed text, as the next check shows.
    QTest::keyClick(&s.editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.editor.toPlainText(), "select 'abc' from t");
    EXPECT_EQ(s.colourAt(0, 0), s.of(TokenKind::Word, true));
    EXPECT_EQ(s.colourAt(0, 8), s.of(TokenKind::String));
    QTest::keyClick(&s.editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(s.editor.toPlainText(), "select 'abc' from t where x = 1");
    EXPECT_EQ(s.colourAt(0, 0), s.of(TokenKind::Word, true));
    EXPECT_EQ(s.colourAt(0, 20), s.of(TokenKind::Word, true));
}
