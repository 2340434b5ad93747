#include "browser/browserquoting.h"

#include "platform/sqllexer.h"

#include <QRegularExpression>

// The seam for the program's one identifier-quoting function: when it
// exists, this calls it.
QString browserQuotedName(const QString& name, ServerKind server) {
    static const QRegularExpression lower(QStringLiteral("^[a-z_][a-z0-9_$]*$"));
    static const QRegularExpression upper(QStringLiteral("^[A-Z][A-Z0-9_$#]*$"));
    static const QRegularExpression any(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QRegularExpression& plain = server == ServerKind::PostgreSQL ? lower
                                      : server == ServerKind::Oracle   ? upper
                                                                       : any;
    if (plain.match(name).hasMatch() && !SqlLexer::isKeyword(name))
        return name;
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString browserQualifiedName(const QString& schema, const QString& name, ServerKind server) {
    if (schema.isEmpty() || (server == ServerKind::SQLite && schema == QLatin1String("main")))
        return browserQuotedName(name, server);
    return browserQuotedName(schema, server) + QLatin1Char('.') + browserQuotedName(name, server);
}

QString browserLiteral(const QString& text, ServerKind server) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // An E'' string reads the same whatever standard_conforming_strings says.
    if (server == ServerKind::PostgreSQL && quoted.contains(QLatin1Char('\\'))) {
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        return QStringLiteral("E'") + quoted + QLatin1Char('\'');
    }
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
