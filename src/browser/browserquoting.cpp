/*
 * Builds SQL text from names and strings for the browser: names are quoted only where the
 * identifier rules need it and schema-qualified unless the schema is empty or SQLite's main, and
 * literals double their single quotes.
 */
#include "browser/browserquoting.h"

#include "sql/identifiers.h"

QString browserQuotedName(const QString& name, SqlDialect server) {
    return SqlIdentifiers::quoteIdentifierIfNeeded(name, server);
}

QString browserQualifiedName(const QString& schema, const QString& name, SqlDialect server) {
    // E.g. SQLite's table t in main gives just t.
    if (schema.isEmpty() || (server == SqlDialect::SQLite && schema == QLatin1String("main")))
        return browserQuotedName(name, server);
    return browserQuotedName(schema, server) + QLatin1Char('.') + browserQuotedName(name, server);
}

QString browserLiteral(const QString& text, SqlDialect server) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // An E'' string reads the same whatever standard_conforming_strings says.
    if (server == SqlDialect::PostgreSQL && quoted.contains(QLatin1Char('\\'))) {
        // Inside E'' a backslash escapes, so each is doubled; e.g. a\b becomes E'a\\b'.
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        return QStringLiteral("E'") + quoted + QLatin1Char('\'');
    }
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
