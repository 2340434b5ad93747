#pragma once

#include <QString>
#include <optional>

// The PostgreSQL server that scripts/test starts, read from the environment.
struct PgTestServer {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;

    static std::optional<PgTestServer> fromEnvironment();
    static QString missingReason();
    // A libpq connection string for this server (password included: tests only).
    QString conninfo(const QString& otherDatabase = QString()) const;
};

// Skips the current test, with the reason, when no server is configured.
#define VANTELO_REQUIRE_PG(var)                                                                    \
    const auto var##_opt = PgTestServer::fromEnvironment();                                        \
    if (!var##_opt)                                                                                \
        GTEST_SKIP() << PgTestServer::missingReason().toStdString();                               \
    const PgTestServer& var = *var##_opt

// A superuser connection to the test server, for setting up roles and
// checking what the server holds.
class PgAdmin {
public:
    explicit PgAdmin(const PgTestServer& server);
    ~PgAdmin();
    PgAdmin(const PgAdmin&) = delete;
    PgAdmin& operator=(const PgAdmin&) = delete;

    bool ok() const;
    QString error() const;
    // Runs SQL; returns the first column of the first row, or a null string.
    // A failure is recorded as a test failure with the server's message.
    QString exec(const QString& sql);

private:
    struct pg_conn* m_conn;
};
