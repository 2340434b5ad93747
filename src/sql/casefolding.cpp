/*
 * Rewrites SQL text by ASCII letter case for Oracle or PostgreSQL, using the SQL lexer to keep
 * literals, quoted identifiers and comments as typed, and tests whether a statement starts with
 * SELECT.
 */
#include "sql/casefolding.h"

#include "sql/databasekind.h"
#include "sql/sqllexer.h"

QString CaseFolding::foldLiveQuery(const QString& text, int databaseKind) {
    // Derives the dialect from the login kind and folds with it.
    return foldLiveQuery(text, databaseKind, dialectOfLoginKind(databaseKind));
}

QString CaseFolding::foldLiveQuery(const QString& text, int databaseKind, SqlDialect dialect) {
    // Any other kind returns the text untouched, without lexing.
    if (databaseKind != kindOracle && databaseKind != kindPostgreSQL)
        return text;
    QString out;
    out.reserve(text.size());
    for (const SqlLexer::Token& t : SqlLexer::tokens(text, dialect)) {
        // Each token's text is taken from the original at its start and length; protected tokens
        // are copied whole.
        const QStringView piece = QStringView(text).mid(t.start, t.length);
        if (t.kind == SqlLexer::TokenKind::String || t.kind == SqlLexer::TokenKind::Comment ||
            t.kind == SqlLexer::TokenKind::QuotedIdentifier) {
            out += piece;
            continue;
        }
        for (QChar c : piece) {
            // Shifts by 32 between the ASCII cases, 'a' (97) to 'A' (65); accented and other
            // non-ASCII letters stay as typed.
            if (databaseKind == kindOracle)
                out += (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
            else
                out += (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
        }
    }
    return out;
}

bool CaseFolding::isSelect(const QString& trimmedText) {
    // left(6) gives fewer characters for shorter text, so "SEL" is not SELECT; "SELECTED" passes,
    // since only six are checked.
    QString head = trimmedText.left(6);
    for (QChar& c : head)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return head == QLatin1String("SELECT");
}
