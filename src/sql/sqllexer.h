#pragma once

#include "sql/databasekind.h"

#include <QList>
#include <QString>
#include <QStringView>

// The one reader of SQL text: it tells strings, quoted identifiers, comments,
// numbers and words apart, for the live-result folding, the statement
// splitter and the editor's colours alike. It reads line by line as well as
// whole texts: State carries a string or comment left open at a line's end.
namespace SqlLexer {

// PostgreSQL adds E'' strings, dollar quotes and nested block comments;
// Oracle adds q'[...]' strings; SQLite reads as Generic.
using Dialect = SqlDialect;

enum class TokenKind {
    Space,
    Word, // a name or a keyword
    Number,
    String, // '...', E'...', $tag$...$tag$, q'[...]'
    QuotedIdentifier,
    Comment,
    Semicolon,
    Other, // an operator or punctuation character
};

struct Token {
    qsizetype start = 0;
    qsizetype length = 0;
    TokenKind kind = TokenKind::Other;
    qsizetype end() const { return start + length; }
};

// What is left open at the end of the text read so far.
struct State {
    enum Mode {
        Normal,
        BlockComment,
        String,
        EscapeString,
        QuotedIdentifier,
        DollarQuote,
        AltQuote
    };
    Mode mode = Normal;
    int depth = 0; // nested block comments
    QString close; // the dollar tag, or the closing character of q'...'
    bool operator==(const State&) const = default;
};

// The tokens of text, which starts in state (Normal when null); state is
// left as the text's end leaves it.
QList<Token> tokens(QStringView text, Dialect dialect, State* state = nullptr);

// The dialect of a database kind (0 Oracle, 1 PostgreSQL, 2 other).
Dialect dialectOf(int databaseKind);

// A statement of a text: from its first to its last character that is
// neither blank nor a comment, without its closing semicolon.
struct Range {
    qsizetype start = 0;
    qsizetype length = 0;
    bool isEmpty() const { return length == 0; }
};

// The statements of text, separated by semicolons outside strings, quoted
// names and comments; a stretch holding only blanks and comments is none.
QList<Range> statements(QStringView text, Dialect dialect);

// The statement at a cursor position (0 to the text's length): the one the
// position is in or right after; from blank space after the last statement,
// that one. Empty when the text holds none.
Range statementAt(QStringView text, qsizetype position, Dialect dialect);

// True for an SQL keyword (any letter case).
bool isKeyword(QStringView word);
// The keywords, in upper case and alphabetical order.
const QStringList& keywords();

} // namespace SqlLexer
