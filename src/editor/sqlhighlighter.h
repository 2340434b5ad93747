#pragma once

#include "sql/sqllexer.h"

#include <QObject>
#include <QTextCharFormat>

#include <functional>

class QTextBlock;
class SqlEditor;

// The editor's colours for keywords, strings, quoted names, comments and
// numbers, from the SQL lexer. Only what is shown is coloured, just before
// it is painted: a line's colours depend on the lines before it (a string or
// comment left open), so an edit makes the lines after it stale, and they are
// read again only as far as the window shows. A keystroke in a big file
// costs the lines on the screen, not the file.
class SqlHighlighter : public QObject {
    Q_OBJECT
public:
    // dialect tells the database kind's dialect at each painting.
    SqlHighlighter(SqlEditor& editor, std::function<SqlLexer::Dialect()> dialect);

    // Colours the lines now on the screen (painting does it by itself).
    void highlightVisible();

    static QTextCharFormat formatOf(SqlLexer::TokenKind kind, bool keyword);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void contentsChanged(int position, int added);
    void bringStatesTo(int blockNumber);
    SqlLexer::State stateBefore(const QTextBlock& block) const;
    int intern(const SqlLexer::State& state);
    void colour(QTextBlock& block);

    SqlEditor& m_editor;
    std::function<SqlLexer::Dialect()> m_dialect;
    SqlLexer::Dialect m_current = SqlLexer::Dialect::Generic;
    QList<SqlLexer::State> m_states; // a block's user state indexes this
    int m_validUntil = 0;            // blocks before this one have their end state
    int m_generation = 0;            // changes with the dialect
    bool m_applying = false;
};
