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
#define VANTELO_REQUIRE_PG(var)                                                                  \
    const auto var##_opt = PgTestServer::fromEnvironment();                                     \
    if (!var##_opt)                                                                              \
        GTEST_SKIP() << PgTestServer::missingReason().toStdString();                            \
    const PgTestServer& var = *var##_opt
