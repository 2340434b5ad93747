/*
 * Decides how a name is written in SQL text for each dialect, and reads a written name back as the
 * name it stands for. A name needs quotes when it is not a plain word, when the dialect reserves
 * it, or when its letter case differs from the one the server folds bare names to. The
 * reserved-word sets are built once, on first use, from space-separated lists. Only ASCII letters
 * ever change case, so every other character compares as it stands.
 */
#include "sql/identifiers.h"

#include <QSet>
#include <QStringList>

namespace {

bool isAsciiLower(QChar c) { return c >= u'a' && c <= u'z'; }
bool isAsciiUpper(QChar c) { return c >= u'A' && c <= u'Z'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Unlike QString::toUpper, only a to z change, shifted by the 32 between ASCII lower and upper
// case: café becomes CAFé.
QString asciiUpper(QStringView text) {
    QString out = text.toString();
    for (QChar& c : out)
        if (isAsciiLower(c))
            c = QChar(c.unicode() - 32);
    return out;
}

QString asciiLower(QStringView text) {
    QString out = text.toString();
    for (QChar& c : out)
        if (isAsciiUpper(c))
            c = QChar(c.unicode() + 32);
    return out;
}

QSet<QString> wordSet(const char* words) {
    const QStringList list = QString::fromLatin1(words).split(u' ', Qt::SkipEmptyParts);
    return QSet<QString>(list.begin(), list.end());
}

// The words each server refuses as a bare name (its reserved ones, and
// those it takes only as a function or type name).
const QSet<QString>& postgresReserved() {
    static const QSet<QString> set = wordSet(
        "ALL ANALYSE ANALYZE AND ANY ARRAY AS ASC ASYMMETRIC AUTHORIZATION BINARY BOTH CASE CAST "
        "CHECK COLLATE COLLATION COLUMN CONCURRENTLY CONSTRAINT CREATE CROSS CURRENT_CATALOG "
        "CURRENT_DATE CURRENT_ROLE CURRENT_SCHEMA CURRENT_TIME CURRENT_TIMESTAMP CURRENT_USER "
        "DEFAULT DEFERRABLE DESC DISTINCT DO ELSE END EXCEPT FALSE FETCH FOR FOREIGN FREEZE FROM "
        "FULL GRANT GROUP HAVING ILIKE IN INITIALLY INNER INTERSECT INTO IS ISNULL JOIN LATERAL "
        "LEADING LEFT LIKE LIMIT LOCALTIME LOCALTIMESTAMP NATURAL NOT NOTNULL NULL OFFSET ON ONLY "
        "OR ORDER OUTER OVERLAPS PLACING PRIMARY REFERENCES RETURNING RIGHT SELECT SESSION_USER "
        "SIMILAR SOME SYMMETRIC SYSTEM_USER TABLE TABLESAMPLE THEN TO TRAILING TRUE UNION UNIQUE "
        "USER USING VARIADIC VERBOSE WHEN WHERE WINDOW WITH");
    return set;
}

const QSet<QString>& oracleReserved() {
    static const QSet<QString> set = wordSet(
        "ACCESS ADD ALL ALTER AND ANY AS ASC AUDIT BETWEEN BY CHAR CHECK CLUSTER COLUMN COMMENT "
        "COMPRESS CONNECT CREATE CURRENT DATE DECIMAL DEFAULT DELETE DESC DISTINCT DROP ELSE "
        "EXCLUSIVE EXISTS FILE FLOAT FOR FROM GRANT GROUP HAVING IDENTIFIED IMMEDIATE IN "
        "INCREMENT INDEX INITIAL INSERT INTEGER INTERSECT INTO IS LEVEL LIKE LOCK LONG MAXEXTENTS "
        "MINUS MLSLABEL MODE MODIFY NOAUDIT NOCOMPRESS NOT NOWAIT NULL NUMBER OF OFFLINE ON ONLINE "
        "OPTION OR ORDER PCTFREE PRIOR PRIVILEGES PUBLIC RAW RENAME RESOURCE REVOKE ROW ROWID "
        "ROWNUM ROWS SELECT SESSION SET SHARE SIZE SMALLINT START SUCCESSFUL SYNONYM SYSDATE TABLE "
        "THEN TO TRIGGER UID UNION UNIQUE UPDATE USER VALIDATE VALUES VARCHAR VARCHAR2 VIEW "
        "WHENEVER WHERE WITH");
    return set;
}

const QSet<QString>& sqliteReserved() {
    static const QSet<QString> set = wordSet(
        "ABORT ACTION ADD AFTER ALL ALTER ALWAYS ANALYZE AND AS ASC ATTACH AUTOINCREMENT BEFORE "
        "BEGIN BETWEEN BY CASCADE CASE CAST CHECK COLLATE COLUMN COMMIT CONFLICT CONSTRAINT CREATE "
        "CROSS CURRENT CURRENT_DATE CURRENT_TIME CURRENT_TIMESTAMP DATABASE DEFAULT DEFERRABLE "
        "DEFERRED DELETE DESC DETACH DISTINCT DO DROP EACH ELSE END ESCAPE EXCEPT EXCLUDE "
        "EXCLUSIVE EXISTS EXPLAIN FAIL FILTER FIRST FOLLOWING FOR FOREIGN FROM FULL GENERATED GLOB "
        "GROUP GROUPS HAVING IF IGNORE IMMEDIATE IN INDEX INDEXED INITIALLY INNER INSERT INSTEAD "
        "INTERSECT INTO IS ISNULL JOIN KEY LAST LEFT LIKE LIMIT MATCH MATERIALIZED NATURAL NO NOT "
        "NOTHING NOTNULL NULL NULLS OF OFFSET ON OR ORDER OTHERS OUTER OVER PARTITION PLAN PRAGMA "
        "PRECEDING PRIMARY QUERY RAISE RANGE RECURSIVE REFERENCES REGEXP REINDEX RELEASE RENAME "
        "REPLACE RESTRICT RETURNING RIGHT ROLLBACK ROW ROWS SAVEPOINT SELECT SET TABLE TEMP "
        "TEMPORARY THEN TIES TO TRANSACTION TRIGGER UNBOUNDED UNION UNIQUE UPDATE USING VACUUM "
        "VALUES VIEW VIRTUAL WHEN WHERE WINDOW WITH WITHOUT");
    return set;
}

// The standard's reserved words that most servers share.
const QSet<QString>& genericReserved() {
    // Built once by a lambda that joins the standard words to PostgreSQL's set, so the Generic
    // dialect reserves every word PostgreSQL does, and more besides.
    static const QSet<QString> set = [] {
        QSet<QString> s = wordSet(
            "ADD ALTER BETWEEN BY CHAR COMMIT CURRENT DATE DECIMAL DELETE DROP EXISTS INSERT "
            "INTEGER INTERVAL KEY MERGE OF ROLLBACK ROW ROWS SET SMALLINT TIME TIMESTAMP UPDATE "
            "VALUES VARCHAR VIEW");
        s.unite(postgresReserved());
        return s;
    }();
    return set;
}

// Letters, digits and the characters each server allows in a bare name,
// starting with a letter or underscore.
bool isPlainWord(QStringView name, SqlDialect dialect) {
    // An empty name, or one starting with a digit or $, is never plain, so it is always quoted.
    if (name.isEmpty() || isDigit(name.front()) || name.front() == u'$')
        return false;
    // Only ASCII letters, digits, underscore, $ and, for Oracle, # may follow. A blank, a quote, a
    // dot or a letter such as é makes the name need quotes.
    for (QChar c : name) {
        const bool ascii = isAsciiLower(c) || isAsciiUpper(c) || isDigit(c) || c == u'_';
        const bool extra = c == u'$' || (dialect == SqlDialect::Oracle && c == u'#');
        if (!ascii && !extra)
            return false;
    }
    return true;
}

} // namespace

bool SqlIdentifiers::isReserved(QStringView word, SqlDialect dialect) {
    // The sets hold upper-case words, so select and Select both match SELECT.
    const QString upper = asciiUpper(word);
    switch (dialect) {
    case SqlDialect::PostgreSQL: return postgresReserved().contains(upper);
    case SqlDialect::Oracle: return oracleReserved().contains(upper);
    case SqlDialect::SQLite: return sqliteReserved().contains(upper);
    case SqlDialect::Generic: break;
    }
    return genericReserved().contains(upper);
}

bool SqlIdentifiers::needsQuotes(QStringView name, SqlDialect dialect) {
    // Reserved words are checked before letter case: order is all lower case, yet PostgreSQL still
    // needs it quoted.
    if (!isPlainWord(name, dialect) || isReserved(name, dialect))
        return true;
    switch (dialect) {
    // Any ASCII upper-case letter would be lost to folding: Users needs quotes, users does not.
    case SqlDialect::PostgreSQL: return name != asciiLower(name);
    // The reverse holds here: ORDERS stays bare, Orders needs quotes.
    case SqlDialect::Oracle: return name != asciiUpper(name);
    // SQLite compares names without case, so a plain unreserved name never needs quotes.
    case SqlDialect::SQLite: return false;
    case SqlDialect::Generic: break;
    }
    // Unknown folding: a name in one letter case is how such a server keeps
    // a name written bare; a mixed one it keeps only when written quoted.
    return name != asciiLower(name) && name != asciiUpper(name);
}

QString SqlIdentifiers::quoteIdentifier(const QString& name, QChar quote) {
    const QChar close = quote == u'[' ? QChar(u']') : quote;
    QString inner = name;
    // Only the closer is doubled: with quote [ the name a]b becomes [a]]b], while a [ inside stays
    // single.
    inner.replace(close, QString(2, close));
    return quote + inner + close;
}

QString SqlIdentifiers::quoteIdentifierIfNeeded(const QString& name, SqlDialect dialect,
                                                QChar quote) {
    return needsQuotes(name, dialect) ? quoteIdentifier(name, quote) : name;
}

QString SqlIdentifiers::nameOf(QStringView written, SqlDialect dialect, QChar quote) {
    const QChar close = quote == u'[' ? QChar(u']') : quote;
    // Quoted means at least two characters, starting with quote and ending with its closer; a lone
    // quote character falls through to the bare rule. Each doubled closer inside reads as one:
    // "A""b" gives A"b.
    if (written.size() >= 2 && written.front() == quote && written.back() == close)
        return written.mid(1, written.size() - 2)
            .toString()
            .replace(QString(2, close), QString(close));
    // A bare name is folded as its server folds it: MyTab reads as mytab in PostgreSQL, MYTAB in
    // Oracle, and MyTab otherwise.
    switch (dialect) {
    case SqlDialect::PostgreSQL: return asciiLower(written);
    case SqlDialect::Oracle: return asciiUpper(written);
    default: return written.toString();
    }
}
