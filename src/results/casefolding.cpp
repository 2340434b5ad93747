/*
 * Folds the ASCII letters of a query for Oracle or PostgreSQL in one left-to-right pass, and
 * copies unchanged every stretch the dialect treats as quoted or commented. At each position, run
 * asks quotedEnd where such a stretch ends. A stretch is appended whole and skipped; otherwise one
 * character is folded. Both kinds recognise line comments, block comments, and single and double
 * quotes. PostgreSQL adds E'' strings and dollar quotes, and Oracle adds q'' and nq'' literals.
 */
#include "results/casefolding.h"

#include "platform/textcase.h"
#include "widgets/kindsource.h"

namespace {

// $ counts as part of an identifier, so in a$b the dollar does not start a dollar quote.
bool isIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Walks the text once; every quoted or commented stretch is copied through,
// the rest folds.
class Scanner {
public:
    Scanner(const QString& text, int kind) : m_text(text), m_kind(kind) {}

    QString run() {
        const qsizetype n = m_text.size();
        qsizetype i = 0;
        while (i < n) {
            const qsizetype end = quotedEnd(i);
            if (end > i) {
                m_out += QStringView(m_text).mid(i, end - i);
                i = end;
            } else {
                m_out += fold(m_text[i]);
                ++i;
            }
        }
        return m_out;
    }

private:
    // Gives a null QChar past the end, so lookahead by one or two characters never reads out of
    // range.
    QChar at(qsizetype i) const { return i < m_text.size() ? m_text[i] : QChar(); }
    // A prefix opens a literal only at the start of a token. In name'x', the e belongs to an
    // identifier and is not an E'' prefix.
    bool startsToken(qsizetype i) const { return i == 0 || !isIdentifierChar(m_text[i - 1]); }

    // Oracle upper-cases and every other kind lower-cases; foldLiveQuery lets only Oracle and
    // PostgreSQL reach this point.
    QChar fold(QChar c) const {
        if (m_kind == kindOracle)
            return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
        return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
    }

    // Where the quoted or commented stretch that starts at i ends (one past
    // it, or the text's end when it is left open); i when none starts there.
    qsizetype quotedEnd(qsizetype i) const {
        const QChar c = m_text[i];
        if (c == u'-' && at(i + 1) == u'-') {
            // A line comment ends before its newline, so the newline is handled on the next step.
            // With no newline, the comment runs to the end of the text.
            const qsizetype nl = m_text.indexOf(QLatin1Char('\n'), i + 2);
            return nl < 0 ? m_text.size() : nl;
        }
        if (c == u'/' && at(i + 1) == u'*')
            return blockCommentEnd(i);
        if (c == u'\'')
            return doubledQuoteEnd(i, u'\'');
        if (c == u'"')
            return doubledQuoteEnd(i, u'"');
        if (m_kind == kindPostgreSQL) {
            if ((c == u'e' || c == u'E') && at(i + 1) == u'\'' && startsToken(i))
                return escapeStringEnd(i + 1);
            if (c == u'$' && startsToken(i))
                return dollarQuoteEnd(i);
        } else if (m_kind == kindOracle && startsToken(i)) {
            // q moves one place forward when an N precedes the Q, so nq'[x]' is checked the same
            // way as q'[x]'.
            qsizetype q = i;
            if ((c == u'n' || c == u'N') && (at(i + 1) == u'q' || at(i + 1) == u'Q'))
                ++q;
            // The delimiter must exist and must not be whitespace. Otherwise the q folds as a
            // letter, and the quote after it is handled by the plain single-quote rule.
            if ((at(q) == u'q' || at(q) == u'Q') && at(q + 1) == u'\'' && !at(q + 2).isNull() &&
                !at(q + 2).isSpace())
                return alternativeQuoteEnd(q + 2);
        }
        return i;
    }

    // '...' or "...", a doubled quote standing for one.
    qsizetype doubledQuoteEnd(qsizetype open, QChar quote) const {
        // For 'it''s', the quote after t is followed by another quote, so j skips both and the
        // stretch ends one past the final quote.
        for (qsizetype j = open + 1; j < m_text.size(); ++j)
            if (m_text[j] == quote) {
                if (at(j + 1) != quote)
                    return j + 1;
                ++j;
            }
        return m_text.size();
    }

    // PostgreSQL's E'...': a backslash escapes the next character.
    qsizetype escapeStringEnd(qsizetype open) const {
        // The backslash test comes first, so \' stays inside the literal; a doubled quote also
        // stays inside.
        for (qsizetype j = open + 1; j < m_text.size(); ++j) {
            if (m_text[j] == u'\\')
                ++j;
            else if (m_text[j] == u'\'') {
                if (at(j + 1) != u'\'')
                    return j + 1;
                ++j;
            }
        }
        return m_text.size();
    }

    // PostgreSQL nests block comments; Oracle does not.
    qsizetype blockCommentEnd(qsizetype open) const {
        int depth = 0;
        for (qsizetype j = open; j < m_text.size(); ++j) {
            if (m_text[j] == u'/' && at(j + 1) == u'*' &&
                (depth == 0 || m_kind == kindPostgreSQL)) {
                ++depth;
                ++j;
            } else if (m_text[j] == u'*' && at(j + 1) == u'/') {
                ++j;
                if (--depth == 0)
                    return j + 1;
            }
        }
        return m_text.size();
    }

    // $$...$$ or $tag$...$tag$; the tag compares with its letter case. A $
    // followed by a digit is a parameter, not a quote.
    qsizetype dollarQuoteEnd(qsizetype open) const {
        qsizetype j = open + 1;
        // $$ has an empty tag. Otherwise the tag must start with an ASCII letter, an underscore or
        // a non-ASCII character. $1 therefore returns open, and the $ folds as a plain character.
        if (at(j) != u'$') {
            if (!isAsciiLetter(at(j)) && at(j) != u'_' && at(j).unicode() < 0x80)
                return open;
            // Any non-identifier character before the next $, or no closing $ at all, means this
            // is no quote.
            while (j < m_text.size() && m_text[j] != u'$') {
                if (!isIdentifierChar(m_text[j]))
                    return open;
                ++j;
            }
            if (j >= m_text.size())
                return open;
        }
        // The tag includes both dollars, as in $fn$, and must appear again with the same letter
        // case. An unclosed body runs to the end of the text.
        const QString tag = m_text.mid(open, j - open + 1);
        const qsizetype close = m_text.indexOf(tag, j + 1);
        return close < 0 ? m_text.size() : close + tag.size();
    }

    // Oracle's q'c...c', where [, {, ( and < close with ], }, ) and >.
    qsizetype alternativeQuoteEnd(qsizetype delimiter) const {
        // Only these four brackets have a separate closer; any other delimiter closes itself, as
        // in q'!a'b!'.
        QChar close = m_text[delimiter];
        switch (close.unicode()) {
        case '[': close = u']'; break;
        case '{': close = u'}'; break;
        case '(': close = u')'; break;
        case '<': close = u'>'; break;
        default: break;
        }
        // The closer counts only when a quote follows it directly, so a lone ] inside the body
        // does not end the literal.
        for (qsizetype j = delimiter + 1; j + 1 < m_text.size(); ++j)
            if (m_text[j] == close && m_text[j + 1] == u'\'')
                return j + 2;
        return m_text.size();
    }

    // A reference to the caller's text: the Scanner must not outlive it, which holds here because
    // foldLiveQuery builds and runs it in one expression.
    const QString& m_text;
    int m_kind;
    QString m_out;
};

} // namespace

QString CaseFolding::foldLiveQuery(const QString& text, int databaseKind) {
    // Other kinds get the text back unchanged, with no scan.
    if (databaseKind != kindOracle && databaseKind != kindPostgreSQL)
        return text;
    return Scanner(text, databaseKind).run();
}

bool CaseFolding::isSelect(const QString& trimmedText) {
    // left(6) of a shorter text is the whole text, so anything under six characters never matches.
    // "selectx" does match, since only the first six characters count.
    return TextCase::asciiUpper(trimmedText.left(6)) == QLatin1String("SELECT");
}
