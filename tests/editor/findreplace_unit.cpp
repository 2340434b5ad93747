/*
 * Unit tests for two helpers the find dialog relies on. CrlfPositions maps an index in CRLF text
 * to a position in an editor that holds one character per line break, and TextSearch::indexOf
 * searches forward, folding case for ASCII letters only.
 */
#include "editor/crlfpositions.h"
#include "editor/textsearch.h"
#include "support/qtprinters.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

// In "ab\r\ncd\r\n\r\nef", index 10 has three breaks before it, so it maps to 10 - 3 = 7. An index
// past the end clamps to the editor's end, 9.
TEST(CrlfPositions, EachLineBreakBeforeTheIndexCountsOnceInTheEditor) {
    const QString text = QStringLiteral("ab\r\ncd\r\n\r\nef");
    const struct {
        qsizetype index;
        int editor;
    } cases[] = {{0, 0}, {2, 2},  {4, 3},  {5, 4},
                 {8, 6}, {10, 7}, {12, 9}, {3, 3}, // between CR and LF: the start of the next line
                 {99, 9}};                         // past the end: the end
    for (const auto& c : cases)
        EXPECT_EQ(CrlfPositions::toEditor(text, c.index), c.editor) << "index " << c.index;
}

TEST(CrlfPositions, SelectingARangeOfTheCrLfTextSelectsTheSameCharactersInTheEditor) {
    QPlainTextEdit editor;
    editor.setPlainText(QStringLiteral("select 1\nfrom dual\nwhere x = 'abc'"));
    const QString crlf = QStringLiteral("select 1\r\nfrom dual\r\nwhere x = 'abc'");
    const qsizetype at = crlf.indexOf(QStringLiteral("abc"));
    CrlfPositions::select(editor, crlf, at, 3);
    EXPECT_EQ(editor.textCursor().selectedText(), QStringLiteral("abc"));
    // The length 11 is counted in the CRLF text as "dual", "\r\n" and "where", while the editor
    // reports the break as U+2029.
    CrlfPositions::select(editor, crlf, crlf.indexOf(QStringLiteral("dual")), 11);
    EXPECT_EQ(editor.textCursor().selectedText(), QStringLiteral("dual\u2029where"));
}

// X at 23 is the last character, so a start at 24 (the length), at 99 or at -1 finds nothing, and
// neither does an empty pattern. AÇÃO at 13 is found only because its letters match as written.
TEST(TextSearch, ForwardFromAnIndexFoldingOnlyAsciiLetters) {
    const QString text = QStringLiteral("Select ação, AÇÃO from X");
    const struct {
        const char* what;
        qsizetype from;
        bool matchCase;
        qsizetype found;
    } cases[] = {
        {"select", 0, false, 0},  {"select", 0, true, -1}, {"Select", 0, true, 0},
        {"SELECT", 1, false, -1}, {"AçãO", 0, false, 7},   {"AÇÃO", 0, false, 13},
        {"ação", 8, false, -1},   {"x", 0, false, 23},     {"x", 24, false, -1},
        {"", 0, false, -1},       {"from", 99, false, -1}, {"from", -1, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextSearch::indexOf(text, QString::fromUtf8(c.what), c.from, c.matchCase),
                  c.found)
            << c.what << " from " << c.from << " case " << c.matchCase;
}
