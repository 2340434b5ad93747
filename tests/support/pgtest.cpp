/*
 * Reads the test server's settings from the environment and builds libpq connection strings for
 * it. It also wraps a superuser libpq connection whose exec reports failed SQL to GoogleTest.
 */
#include "support/pgtest.h"

#include <QProcessEnvironment>

std::optional<PgTestServer> PgTestServer::fromEnvironment() {
    const auto env = QProcessEnvironment::systemEnvironment();
    PgTestServer s;
    s.host = env.value(QStringLiteral("VANTELO_PG_HOST"));
    // A missing or non-numeric port reads as 0, which the check below rejects. Only the password
    // may be empty.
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

// Wraps a value in single quotes for a libpq connection string. Backslashes are escaped before
// quotes so the added backslashes are not doubled, and O'Brien becomes 'O\'Brien'.
static QString quoted(const QString& v) {
    QString e = v;
    e.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + e + QLatin1Char('\'');
}

QString PgTestServer::conninfo(const QString& otherDatabase) const {
    return QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
        .arg(quoted(host))
        .arg(port)
        .arg(quoted(user), quoted(password),
             quoted(otherDatabase.isEmpty() ? database : otherDatabase));
}

#include <gtest/gtest.h>
#include <libpq-fe.h>

PgAdmin::PgAdmin(const PgTestServer& server) {
    const auto env = QProcessEnvironment::systemEnvironment();
    PgTestServer super = server;
    // Keeps the same host, port and database but uses the superuser: postgres unless
    // VANTELO_PG_SUPERUSER names another. The password is empty when none is set.
    super.user = env.value(QStringLiteral("VANTELO_PG_SUPERUSER"), QStringLiteral("postgres"));
    super.password = env.value(QStringLiteral("VANTELO_PG_SUPERPASSWORD"));
    // PQconnectdb returns a connection object even when connecting fails, so callers check ok()
    // and read error().
    m_conn = PQconnectdb(super.conninfo().toUtf8().constData());
}

PgAdmin::~PgAdmin() { PQfinish(m_conn); }

bool PgAdmin::ok() const { return PQstatus(m_conn) == CONNECTION_OK; }

QString PgAdmin::error() const { return QString::fromUtf8(PQerrorMessage(m_conn)); }

QString PgAdmin::exec(const QString& sql) {
    PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
    const auto status = PQresultStatus(r);
    QString value;
    // A failed statement is a non-fatal test failure, so the test goes on and receives a null
    // string.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        ADD_FAILURE() << sql.toStdString() << ": " << PQresultErrorMessage(r);
    else if (status == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        value = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    return value;
}
