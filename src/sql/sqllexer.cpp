/*
 * Splits SQL text into contiguous tokens, and uses them to find statement ranges and the statement
 * under a cursor. A Lexer reads one text while updating a State borrowed from the caller, so a
 * comment, string or quoted name left open at the text's end carries into the next call, which
 * finishes it first. PostgreSQL adds E'' strings, dollar quotes and nested comments, and Oracle
 * adds its q'' quotes. Keywords form one sorted list shared by all dialects.
 */
#include "sql/sqllexer.h"

#include <QSet>
#include <algorithm>

namespace {

using SqlLexer::Dialect;
using SqlLexer::State;
using SqlLexer::Token;
using SqlLexer::TokenKind;

bool isIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }
bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Every token starts where the previous one ends and is at least one character long, so the tokens
// cover the whole text and run always advances.
class Lexer {
public:
    Lexer(QStringView text, Dialect dialect, State& state)
        : m_text(text), m_dialect(dialect), m_state(state) {}

    QList<Token> run() {
        QList<Token> out;
        qsizetype i = 0;
        // A stretch left open by the previous call comes first, as one token from 0 of the kind
        // that opened it, even when it runs to the end.
        if (m_state.mode != State::Normal) {
            const TokenKind kind = openKind();
            const qsizetype end = resume(0);
            out.append({0, end, kind});
            i = end;
        }
        while (i < m_text.size()) {
            const Token t = next(i);
            out.append(t);
            i = t.end();
        }
        return out;
    }

private:
    // Returning a null QChar past the end lets the rules look ahead without bounds checks.
    QChar at(qsizetype i) const { return i < m_text.size() ? m_text[i] : QChar(); }
    // False right after a character that can be part of a name: in $1 the 1 becomes a word rather
    // than a number, and in a.5 the dot is not a decimal point.
    bool startsToken(qsizetype i) const { return i == 0 || !isIdentifierChar(m_text[i - 1]); }

    TokenKind openKind() const {
        switch (m_state.mode) {
        case State::BlockComment: return TokenKind::Comment;
        case State::QuotedIdentifier: return TokenKind::QuotedIdentifier;
        default: return TokenKind::String;
        }
    }

    // Goes on with what the state left open, from i; returns its end (the
    // text's end when it stays open).
    qsizetype resume(qsizetype i) {
        switch (m_state.mode) {
        case State::BlockComment: return blockCommentEnd(i, m_state.depth);
        case State::String: return doubledQuoteEnd(i, u'\'', State::String);
        case State::QuotedIdentifier: return doubledQuoteEnd(i, u'"', State::QuotedIdentifier);
        case State::EscapeString: return escapeStringEnd(i);
        case State::DollarQuote: return closingEnd(i, m_state.close);
        case State::AltQuote: return closingEnd(i, m_state.close + QLatin1Char('\''));
        case State::Normal: break;
        }
        return i;
    }

    // Dialect openers are checked before the number and word rules, which would otherwise take the
    // E, N or Q of a quote as the start of a word.
    Token next(qsizetype i) {
        const QChar c = m_text[i];
        if (c.isSpace()) {
            qsizetype j = i + 1;
            while (j < m_text.size() && m_text[j].isSpace())
                ++j;
            return {i, j - i, TokenKind::Space};
        }
        if (c == u'-' && at(i + 1) == u'-') {
            const qsizetype nl = m_text.indexOf(u'\n', i + 2);
            // The newline is left out, so it starts the next blank token; with no newline the
            // comment runs to the end.
            return {i, (nl < 0 ? m_text.size() : nl) - i, TokenKind::Comment};
        }
        if (c == u'/' && at(i + 1) == u'*')
            return open(i, State::BlockComment, TokenKind::Comment, i);
        if (c == u'\'')
            return open(i, State::String, TokenKind::String, i + 1);
        if (c == u'"')
            return open(i, State::QuotedIdentifier, TokenKind::QuotedIdentifier, i + 1);
        if (c == u';')
            return {i, 1, TokenKind::Semicolon};
        if (m_dialect == Dialect::PostgreSQL && startsToken(i)) {
            if ((c == u'e' || c == u'E') && at(i + 1) == u'\'')
                return open(i, State::EscapeString, TokenKind::String, i + 2);
            if (c == u'$') {
                const qsizetype tagEnd = dollarTagEnd(i);
                if (tagEnd > i) {
                    m_state.close = m_text.mid(i, tagEnd - i).toString();
                    return open(i, State::DollarQuote, TokenKind::String, tagEnd);
                }
            }
        }
        if (m_dialect == Dialect::Oracle && startsToken(i)) {
            qsizetype q = i;
            if ((c == u'n' || c == u'N') && (at(i + 1) == u'q' || at(i + 1) == u'Q'))
                ++q;
            // Oracle's q' needs a delimiter after the quote that is neither blank nor past the
            // end; nq' follows the same rule, one character later.
            if ((at(q) == u'q' || at(q) == u'Q') && at(q + 1) == u'\'' && !at(q + 2).isNull() &&
                !at(q + 2).isSpace()) {
                m_state.close = closingOf(m_text[q + 2]);
                return open(i, State::AltQuote, TokenKind::String, q + 3);
            }
        }
        if (startsToken(i) && (isDigit(c) || (c == u'.' && isDigit(at(i + 1)))))
            return {i, numberEnd(i) - i, TokenKind::Number};
        if (isIdentifierChar(c) && c != u'$') {
            qsizetype j = i + 1;
            while (j < m_text.size() && isIdentifierChar(m_text[j]))
                ++j;
            return {i, j - i, TokenKind::Word};
        }
        return {i, 1, TokenKind::Other};
    }

    // A quoted or commented stretch from i; its body is read from body on.
    Token open(qsizetype i, State::Mode mode, TokenKind kind, qsizetype body) {
        m_state.mode = mode;
        m_state.depth = 0;
        return {i, resume(body) - i, kind};
    }

    // Resetting State marks the construct finished. An end rule that reaches the text's end
    // without closing leaves the state set for the next call.
    void closed() { m_state = State(); }

    // '...' or "...", a doubled quote standing for one.
    qsizetype doubledQuoteEnd(qsizetype from, QChar quote, State::Mode) {
        for (qsizetype j = from; j < m_text.size(); ++j)
            if (m_text[j] == quote) {
                if (at(j + 1) != quote) {
                    closed();
                    return j + 1;
                }
                ++j;
            }
        return m_text.size();
    }

    // PostgreSQL's E'...': a backslash escapes the next character.
    qsizetype escapeStringEnd(qsizetype from) {
        for (qsizetype j = from; j < m_text.size(); ++j) {
            // A backslash skips the next character, so E'a\'b' ends only after b'.
            if (m_text[j] == u'\\')
                ++j;
            else if (m_text[j] == u'\'') {
                if (at(j + 1) != u'\'') {
                    closed();
                    return j + 1;
                }
                ++j;
            }
        }
        return m_text.size();
    }

    // PostgreSQL nests block comments; the others do not.
    qsizetype blockCommentEnd(qsizetype from, int depth) {
        for (qsizetype j = from; j < m_text.size(); ++j) {
            if (m_text[j] == u'/' && at(j + 1) == u'*' &&
                (depth == 0 || m_dialect == Dialect::PostgreSQL)) {
                ++depth;
                ++j;
            } else if (m_text[j] == u'*' && at(j + 1) == u'/' && depth > 0) {
                ++j;
                if (--depth == 0) {
                    closed();
                    return j + 1;
                }
            }
        }
        m_state.depth = depth;
        return m_text.size();
    }

    qsizetype closingEnd(qsizetype from, const QString& close) {
        const qsizetype found = m_text.indexOf(close, from);
        if (found < 0)
            return m_text.size();
        const qsizetype end = found + close.size(); // close may be the state's own
        closed();
        return end;
    }

    // $$ or $tag$ (the tag compares with its letter case); one past its
    // closing $, or i when none starts here. A $ and a digit is a parameter.
    qsizetype dollarTagEnd(qsizetype i) const {
        qsizetype j = i + 1;
        if (at(j) == u'$')
            return j + 1;
        // After a lone $, only an ASCII letter, underscore or non-ASCII character may start a tag,
        // so $1 stays a parameter. A tag holding another character, or with no closing $ before
        // the end, is no tag either. $fn$ gives i + 4.
        if (!isAsciiLetter(at(j)) && at(j) != u'_' && at(j).unicode() < 0x80)
            return i;
        while (j < m_text.size() && m_text[j] != u'$') {
            if (!isIdentifierChar(m_text[j]))
                return i;
            ++j;
        }
        return j < m_text.size() ? j + 1 : i;
    }

    // The four bracket kinds close with their partners; any other delimiter closes itself, as in
    // q'!...!'.
    static QString closingOf(QChar open) {
        switch (open.unicode()) {
        case '[': return QStringLiteral("]");
        case '{': return QStringLiteral("}");
        case '(': return QStringLiteral(")");
        case '<': return QStringLiteral(">");
        default: return QString(open);
        }
    }

    qsizetype numberEnd(qsizetype i) const {
        qsizetype j = i;
        while (isDigit(at(j)))
            ++j;
        // A fraction is read unless a second dot follows, so 1..10 yields 1 and leaves the dots.
        if (at(j) == u'.' && at(j + 1) != u'.') {
            ++j;
            while (isDigit(at(j)))
                ++j;
        }
        // An exponent counts only with digits after its optional sign: 1.5e-3 is one number, while
        // 1e stops before the e.
        if (at(j) == u'e' || at(j) == u'E') {
            qsizetype k = j + 1;
            if (at(k) == u'+' || at(k) == u'-')
                ++k;
            if (isDigit(at(k))) {
                j = k;
                while (isDigit(at(j)))
                    ++j;
            }
        }
        return j;
    }

    QStringView m_text;
    Dialect m_dialect;
    State& m_state;
};

bool isCode(TokenKind kind) { return kind != TokenKind::Space && kind != TokenKind::Comment; }

} // namespace

QList<Token> SqlLexer::tokens(QStringView text, Dialect dialect, State* state) {
    State local;
    // Without a caller state, a local one starts Normal and is then dropped, so each such call
    // reads the text afresh.
    return Lexer(text, dialect, state ? *state : local).run();
}

SqlLexer::Dialect SqlLexer::dialectOf(int databaseKind) { return dialectOfLoginKind(databaseKind); }

// Each range runs from the first to the last code token between semicolons, leaving blanks,
// comments and semicolons out. A piece with no code gives no range: a; ;b yields {0,1} and {5,1}.
// Text after the last semicolon is flushed as one more range.
QList<SqlLexer::Range> SqlLexer::statements(QStringView text, Dialect dialect) {
    QList<Range> out;
    qsizetype first = -1, last = -1;
    const auto flush = [&] {
        if (first >= 0)
            out.append({first, last - first});
        first = last = -1;
    };
    for (const Token& t : tokens(text, dialect)) {
        if (t.kind == TokenKind::Semicolon) {
            flush();
        } else if (isCode(t.kind)) {
            if (first < 0)
                first = t.start;
            last = t.end();
        }
    }
    flush();
    return out;
}

namespace {

// True when only blanks and comments stand between from (the end of a
// semicolon) and position, on one line, and no code starts at position:
// the cursor rests after the statement that semicolon ends.
bool restsAfter(const QList<Token>& all, QStringView text, qsizetype from, qsizetype position) {
    for (const Token& t : all) {
        if (t.end() <= from)
            continue;
        if (t.start >= position) {
            if (t.start == position && isCode(t.kind))
                return false;
            break;
        }
        // Only the part of a token before position is searched for a newline, so a blank running
        // past the cursor onto later lines does not count.
        if (isCode(t.kind) ||
            text.mid(t.start, std::min(t.end(), position) - t.start).contains(u'\n'))
            return false;
    }
    return true;
}

} // namespace

SqlLexer::Range SqlLexer::statementAt(QStringView text, qsizetype position, Dialect dialect) {
    // Each statement owns the stretch from the end of the one before (its
    // semicolon included) up to and with its own semicolon, except the rest
    // of the line its semicolon ends, while that holds no code before the
    // cursor.
    const QList<Token> all = tokens(text, dialect);
    Range before;
    qsizetype segmentStart = 0;
    qsizetype first = -1, last = -1;
    const auto owner = [&](const Range& here) {
        // Take select 1; followed by two blanks, a newline and select 2;. With the cursor at 9,
        // just past the first semicolon, it lies in select 2's segment, but only blanks on that
        // line stand between, so select 1 is returned. At 12, where select 2 begins, code starts
        // at the cursor and select 2 is returned.
        if (!before.isEmpty() && segmentStart > 0 && restsAfter(all, text, segmentStart, position))
            return before;
        return here;
    };
    for (const Token& t : all) {
        if (t.kind == TokenKind::Semicolon) {
            const Range here = first >= 0 ? Range{first, last - first} : Range{};
            // An empty segment, as between two semicolons, owns no cursor; the walk goes on to
            // later statements.
            if (position >= segmentStart && position <= t.start && !here.isEmpty())
                return owner(here);
            if (!here.isEmpty())
                before = here;
            segmentStart = t.end();
            first = last = -1;
        } else if (isCode(t.kind)) {
            if (first < 0)
                first = t.start;
            last = t.end();
        }
    }
    // Trailing code without a semicolon owns a cursor past the last semicolon. Any other leftover
    // cursor gets that trailing code when it is the only statement; otherwise it gets the last
    // statement a semicolon ended, or an empty Range when the text holds no code.
    if (first >= 0 && position >= segmentStart)
        return owner({first, last - first});
    if (first >= 0 && before.isEmpty())
        return {first, last - first};
    return before;
}

namespace {

const QStringList& keywordList() {
    static const QStringList list = [] {
        QStringList k =
            QStringLiteral(
                "ADD ALL ALTER ANALYZE AND ANY ARRAY AS ASC BEGIN BETWEEN BIGINT BOOLEAN "
                "BOTH BY CALL CASCADE CASE CAST CHAR CHARACTER CHECK COALESCE COLLATE "
                "COLUMN COMMENT COMMIT CONNECT CONSTRAINT COPY CREATE CROSS CURRENT "
                "CURRENT_DATE CURRENT_TIMESTAMP CURSOR DATABASE DATE DECIMAL DECLARE "
                "DEFAULT DELETE DESC DISTINCT DO DROP ELSE END EXCEPT EXECUTE EXISTS "
                "EXPLAIN FALSE FETCH FILTER FIRST FOR FOREIGN FROM FULL FUNCTION GRANT "
                "GROUP HAVING IF ILIKE IN INDEX INNER INSERT INTEGER INTERSECT INTERVAL "
                "INTO IS JOIN KEY LAST LATERAL LEADING LEFT LIKE LIMIT LOCK MATERIALIZED "
                "MERGE MINUS NATURAL NOT NULL NULLS NUMERIC NUMBER OF OFFSET ON ONLY OR "
                "ORDER OUTER OVER PARTITION PRIMARY PROCEDURE REFERENCES RECURSIVE "
                "RENAME REPLACE RETURNING RETURN RETURNS REVOKE RIGHT ROLLBACK ROW ROWNUM "
                "ROWS SAVEPOINT SCHEMA SELECT SEQUENCE SESSION SET SHOW SMALLINT SOME "
                "START SYSDATE TABLE TEMPORARY TEXT THEN TIME TIMESTAMP TO TRAILING "
                "TRANSACTION TRIGGER TRUE TRUNCATE UNION UNIQUE UPDATE USING VACUUM "
                "VALUES VARCHAR VARCHAR2 VIEW WHEN WHERE WINDOW WITH")
                .split(QLatin1Char(' '));
        std::sort(k.begin(), k.end());
        return k;
    }();
    return list;
}

} // namespace

const QStringList& SqlLexer::keywords() { return keywordList(); }

bool SqlLexer::isKeyword(QStringView word) {
    static const QSet<QString> set(keywordList().begin(), keywordList().end());
    // The longest listed keyword, CURRENT_TIMESTAMP, has 17 characters, so a longer word is
    // rejected before an upper-case copy is made.
    if (word.size() > 20)
        return false;
    QString upper;
    upper.reserve(word.size());
    for (QChar c : word)
        upper += (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
    return set.contains(upper);
}
