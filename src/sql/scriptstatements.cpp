/*
 * Splits a script into the statements the execute command runs, starting from the lexer's
 * semicolon-separated pieces. A piece that opens a procedural body absorbs the pieces after it
 * until its BEGIN, CASE and END words balance, so the body's inner semicolons stay inside one
 * range. In Oracle, any such body makes the whole script a single range.
 */
#include "sql/scriptstatements.h"

#include <QSet>

namespace {

using SqlLexer::TokenKind;

// The first words of a statement, upper-cased (ASCII), up to count.
QStringList leadingWords(QStringView statement, SqlLexer::Dialect dialect, int count) {
    QStringList words;
    for (const SqlLexer::Token& t : SqlLexer::tokens(statement, dialect)) {
        if (t.kind == TokenKind::Space || t.kind == TokenKind::Comment)
            continue;
        // With a count, the first code token that is not a word ends the list, so CREATE OR
        // REPLACE FUNCTION f( stops at the parenthesis. A negative count keeps every word and
        // skips other tokens.
        if (count >= 0 && (t.kind != TokenKind::Word || words.size() >= count))
            break;
        if (t.kind != TokenKind::Word)
            continue;
        QString w = statement.mid(t.start, t.length).toString();
        for (QChar& c : w)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
        words << w;
    }
    return words;
}

// A statement that opens a body the server splits itself.
bool opensBody(QStringView statement, SqlLexer::Dialect dialect) {
    const QStringList w = leadingWords(statement, dialect, 8);
    if (w.isEmpty())
        return false;
    static const QSet<QString> transactionWords = {
        QStringLiteral("TRANSACTION"), QStringLiteral("WORK"),      QStringLiteral("TRAN"),
        QStringLiteral("DEFERRED"),    QStringLiteral("IMMEDIATE"), QStringLiteral("EXCLUSIVE"),
        QStringLiteral("ISOLATION"),   QStringLiteral("READ"),      QStringLiteral("NOT")};
    if (w[0] == QLatin1String("DECLARE"))
        return true;
    // A lone BEGIN, or one followed by TRANSACTION, WORK and the like, starts a transaction rather
    // than a block.
    if (w[0] == QLatin1String("BEGIN"))
        return w.size() > 1 && !transactionWords.contains(w[1]);
    if (w[0] != QLatin1String("CREATE"))
        return false;
    // PostgreSQL quotes its routine bodies, except a standard one (BEGIN ATOMIC).
    static const QSet<QString> routines = {QStringLiteral("TRIGGER"), QStringLiteral("PROCEDURE"),
                                           QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE"),
                                           QStringLiteral("TYPE")};
    // The routine word may sit anywhere among the first eight words, for example after OR REPLACE.
    // A PostgreSQL body counts only when ATOMIC appears in the piece, since a quoted body lexes as
    // a single string token.
    for (const QString& word : w)
        if (routines.contains(word))
            return dialect != SqlLexer::Dialect::PostgreSQL ||
                   statement.contains(QStringLiteral("ATOMIC"), Qt::CaseInsensitive);
    return false;
}

// How far a piece of a body opens (BEGIN, CASE) or closes (END) blocks.
int depthChange(QStringView piece, SqlLexer::Dialect dialect) {
    const QStringList w = leadingWords(piece, dialect, -1);
    static const QSet<QString> endsOther = {QStringLiteral("IF"), QStringLiteral("LOOP"),
                                            QStringLiteral("WHILE"), QStringLiteral("REPEAT")};
    int depth = 0;
    // END IF, END LOOP, END WHILE and END REPEAT leave the depth alone. END CASE lowers it once,
    // because that CASE is not counted. Example: BEGIN IF a THEN b gives 1, and END IF gives 0.
    for (qsizetype i = 0; i < w.size(); ++i) {
        if (w[i] == QLatin1String("BEGIN"))
            ++depth;
        else if (w[i] == QLatin1String("CASE") && (i == 0 || w[i - 1] != QLatin1String("END")))
            ++depth;
        else if (w[i] == QLatin1String("END") &&
                 !(i + 1 < w.size() && endsOther.contains(w[i + 1])))
            --depth;
    }
    return depth;
}

} // namespace

QList<SqlLexer::Range> ScriptStatements::split(const QString& text, SqlLexer::Dialect dialect) {
    const QList<SqlLexer::Range> parts = SqlLexer::statements(text, dialect);
    const auto piece = [&](const SqlLexer::Range& r) {
        return QStringView(text).mid(r.start, r.length);
    };
    QList<SqlLexer::Range> out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        SqlLexer::Range r = parts[i];
        if (opensBody(piece(r), dialect)) {
            // Oracle's packages nest bodies without a sign at their start: such a text goes whole.
            if (dialect == SqlLexer::Dialect::Oracle)
                return {{parts.front().start,
                         parts.back().start + parts.back().length - parts.front().start}};
            int depth = depthChange(piece(r), dialect);
            // Pieces are taken while the depth stays above zero, stretching r over the inner
            // semicolons; an unbalanced body takes every piece to the text's end.
            while (depth > 0 && i + 1 < parts.size()) {
                ++i;
                depth += depthChange(piece(parts[i]), dialect);
                r.length = parts[i].start + parts[i].length - r.start;
            }
        }
        out.append(r);
    }
    return out;
}

QString ScriptStatements::firstWord(QStringView statement, SqlLexer::Dialect dialect) {
    return leadingWords(statement, dialect, 1).value(0);
}
