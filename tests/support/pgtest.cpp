#include "support/pgtest.h"

#include <QProcessEnvironment>

std::optional<PgTestServer> PgTestServer::fromEnvironment() {
    const auto env = QProcessEnvironment::systemEnvironment();
    PgTestServer s;
    s.host = env.value(QStringLiteral("VANTELO_PG_HOST"));
    s.port = env.value(QStringLiteral("VANTELO_PG_PORT")).toInt();
    s.user = env.value(QStringLiteral("VANTELO_PG_USER"));
    s.password = env.value(QStringLiteral("VANTELO_PG_PASSWORD"));
    s.database = env.value(QStringLiteral("VANTELO_PG_DATABASE"));
    if (s.host.isEmpty() || s.port == 0 || s.user.isEmpty() || s.database.isEmpty())
        return std::nullopt;
    return s;
}

QString PgTestServer::missingReason() {
    return QStringLiteral("no PostgreSQL test server: VANTELO_PG_HOST, VANTELO_PG_PORT, "
                          "VANTELO_PG_USER, VANTELO_PG_PASSWORD and VANTELO_PG_DATABASE are set "
                          "by scripts/test");
}

static QString quoted(const QString& v) {
    QString e = v;
    e.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + e + QLatin1Char('\'');
}

QString PgTestServer::conninfo(const QString& otherDatabase) const {
    return QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
        .arg(quoted(host))
        .arg(port)
        .arg(quoted(user), quoted(password),
             quoted(otherDatabase.isEmpty() ? database : otherDatabase));
}
