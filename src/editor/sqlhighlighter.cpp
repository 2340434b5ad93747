/*
 * Colours only the blocks on the screen, just before each paint of the viewport. The event filter
 * calls highlightVisible, which first runs the lexer from the first stale block to the last
 * visible one, storing each block's end state as an index into m_states in the block's user state.
 * It then lays format ranges on each visible block. An edit lowers m_validUntil to the edited
 * block and clears the revision marks of the changed blocks, so both their states and their
 * colours are made again. A Coloured mark skips any block whose start state, revision and dialect
 * generation are unchanged.
 */
#include "editor/sqlhighlighter.h"

#include "widgets/sqleditor.h"

#include <QEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

using SqlLexer::TokenKind;

// What a block's colours were made from: when it is unchanged, so are they.
class Coloured : public QTextBlockUserData {
public:
    // contentsChanged sets revision back to -1, so that colour's check fails and the block is
    // coloured again.
    int startState = -1;
    int revision = -1;
    int generation = -1;
};

} // namespace

SqlHighlighter::SqlHighlighter(SqlEditor& editor, std::function<SqlLexer::Dialect()> dialect)
    : QObject(&editor), m_editor(editor), m_dialect(std::move(dialect)) {
    // Index 0 is the default state: stateBefore gives it to the first block, whose previous block
    // is invalid.
    m_states.append(SqlLexer::State());
    m_current = m_dialect();
    connect(editor.document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { contentsChanged(position, added); });
    // Each paint of the viewport runs highlightVisible first, through eventFilter.
    editor.viewport()->installEventFilter(this);
}

QTextCharFormat SqlHighlighter::formatOf(TokenKind kind, bool keyword) {
    // Dark colours: the editor's background is the pale tool-tip colour.
    QTextCharFormat f;
    // A kind with no case here, or a word that is not a keyword, gets an empty format, and colour
    // leaves it out of the ranges.
    switch (kind) {
    case TokenKind::Word:
        if (keyword) {
            f.setForeground(QColor(0, 0, 160));
            f.setFontWeight(QFont::Bold);
        }
        break;
    case TokenKind::String: f.setForeground(QColor(163, 21, 21)); break;
    case TokenKind::QuotedIdentifier: f.setForeground(QColor(128, 0, 128)); break;
    case TokenKind::Comment:
        f.setForeground(QColor(0, 110, 0));
        f.setFontItalic(true);
        break;
    case TokenKind::Number: f.setForeground(QColor(0, 110, 140)); break;
    default: break;
    }
    return f;
}

bool SqlHighlighter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == m_editor.viewport())
        highlightVisible();
    return QObject::eventFilter(watched, event);
}

void SqlHighlighter::contentsChanged(int position, int added) {
    // The changes that colour makes itself are not edits, and must not make blocks stale.
    if (m_applying)
        return;
    QTextBlock block = m_editor.document()->findBlock(position);
    // An invalid block means everything is read again. For example, an edit in block 12 while
    // m_validUntil is 40 makes it 12.
    m_validUntil = std::min(m_validUntil, block.isValid() ? block.blockNumber() : 0);
    // Undo and redo give a block back its earlier revision, and its layout
    // without colours: the changed blocks are coloured again whatever their
    // revision says.
    const QTextBlock last = m_editor.document()->findBlock(position + added);
    // The marks are cleared from the edited block up to the one holding position + added.
    while (block.isValid()) {
        if (auto* mark = static_cast<Coloured*>(block.userData()))
            mark->revision = -1;
        if (block == last)
            break;
        block = block.next();
    }
}

SqlLexer::State SqlHighlighter::stateBefore(const QTextBlock& block) const {
    const QTextBlock previous = block.previous();
    const int index = previous.isValid() ? previous.userState() : 0;
    // An index outside m_states also gives the default state.
    return index >= 0 && index < m_states.size() ? m_states[index] : SqlLexer::State();
}

int SqlHighlighter::intern(const SqlLexer::State& state) {
    // This is a linear search. Equal states share one index, so m_states grows only with distinct
    // states.
    const qsizetype at = m_states.indexOf(state);
    if (at >= 0)
        return int(at);
    m_states.append(state);
    return int(m_states.size() - 1);
}

// Reads the lines from the first stale one up to blockNumber for the state
// each leaves open.
void SqlHighlighter::bringStatesTo(int blockNumber) {
    QTextBlock block = m_editor.document()->findBlockByNumber(m_validUntil);
    while (block.isValid() && block.blockNumber() <= blockNumber) {
        SqlLexer::State state = stateBefore(block);
        // tokens leaves in state what is still open at the line's end. Its tokens are not needed
        // here.
        SqlLexer::tokens(block.text(), m_current, &state);
        block.setUserState(intern(state));
        m_validUntil = block.blockNumber() + 1;
        block = block.next();
    }
}

void SqlHighlighter::highlightVisible() {
    const SqlLexer::Dialect dialect = m_dialect();
    // A new dialect makes every state stale, and through m_generation it makes every mark stale
    // too.
    if (dialect != m_current) {
        m_current = dialect;
        m_validUntil = 0;
        ++m_generation;
    }
    QTextBlock block = m_editor.cursorForPosition(QPoint(0, 0)).block();
    const QTextBlock last =
        m_editor.cursorForPosition(QPoint(0, m_editor.viewport()->height())).block();
    // colour reads the previous block's user state, so the states must reach the last visible
    // block first.
    bringStatesTo(last.blockNumber());
    m_applying = true;
    while (block.isValid() && block.blockNumber() <= last.blockNumber()) {
        colour(block);
        block = block.next();
    }
    m_applying = false;
}

void SqlHighlighter::colour(QTextBlock& block) {
    const QTextBlock previous = block.previous();
    const int start = previous.isValid() ? previous.userState() : 0;
    auto* mark = static_cast<Coloured*>(block.userData());
    // The block is skipped only when the start state, the revision and the generation all match.
    if (mark && mark->startState == start && mark->revision == block.revision() &&
        mark->generation == m_generation)
        return;
    if (!mark) {
        mark = new Coloured;
        block.setUserData(mark);
    }
    mark->startState = start;
    mark->revision = block.revision();
    mark->generation = m_generation;

    const QString text = block.text();
    SqlLexer::State state = stateBefore(block);
    QList<QTextLayout::FormatRange> ranges;
    for (const SqlLexer::Token& t : SqlLexer::tokens(text, m_current, &state)) {
        const bool keyword = t.kind == TokenKind::Word &&
                             SqlLexer::isKeyword(QStringView(text).mid(t.start, t.length));
        const QTextCharFormat format = formatOf(t.kind, keyword);
        // A token with no format of its own adds no range.
        if (format.properties().isEmpty())
            continue;
        ranges.append({int(t.start), int(t.length), format});
    }
    // The formats go on the block's layout, not into its text. markContentsDirty then has that
    // part of the document laid out and painted again.
    block.layout()->setFormats(ranges);
    m_editor.document()->markContentsDirty(block.position(), block.length());
}
