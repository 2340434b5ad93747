/*
 * Gives each test a PostgreSQL schema under a fresh name, created over a raw libpq admin
 * connection, and a SQLite file in a temporary folder holding an empty amostra table. It then
 * builds a Session whose alias store points PG, LITE, ODBCPG, ODBCLITE and ORA at those two
 * targets. Tests open engine databases through connect() and check what the server holds through
 * admin(), which goes around the engine. TearDown drops the schema with CASCADE, taking every
 * table and view made in it.
 */
#pragma once

// Aliases for every driver over the test PostgreSQL and SQLite files in a
// temporary folder, plus a libpq admin connection to check what the server
// really holds.
#include "engine/database.h"
#include "engine/query.h"
#include "engine/session.h"
#include "support/pgtest.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>

// Without a configured test server SetUp skips the test, leaving pg, session and adminConn unset,
// and TearDown then does nothing.
class EngineDb : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs SQL on the admin connection; fails the test on error. Returns the
    // first column of the first row.
    QString admin(const QString& sql);
    // An empty result converts to 0, so a failed query reads as a count of 0 besides the failure
    // admin() records.
    int adminCount(const QString& sql) { return admin(sql).toInt(); }

    // A database on one of the aliases: PG, LITE, ODBCPG, ODBCLITE, ORA.
    std::unique_ptr<Database> connect(const QString& alias, bool open = true);

    QString schema;   // PostgreSQL schema of this test
    QString litePath; // SQLite file of this test
    std::unique_ptr<PgTestServer> pg;
    std::unique_ptr<Session> session;
    QTemporaryDir dir;
    PGconn* adminConn = nullptr;
};

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

inline void EngineDb::SetUp() {
    const auto server = PgTestServer::fromEnvironment();
    if (!server)
        GTEST_SKIP() << PgTestServer::missingReason().toStdString();
    pg = std::make_unique<PgTestServer>(*server);
    adminConn = PQconnectdb(pg->conninfo().toUtf8().constData());
    ASSERT_EQ(PQstatus(adminConn), CONNECTION_OK) << PQerrorMessage(adminConn);
    // Id128 gives 32 hex digits with no braces or dashes; keeping 12 yields a 14-character name
    // that works unquoted in all the SQL built from it.
    schema = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    admin(QStringLiteral("CREATE SCHEMA ") + schema);

    litePath = dir.filePath(QStringLiteral("test.db"));
    {
        // A named connection inside its own scope: the handle must be gone before removeDatabase,
        // or Qt reports the connection still in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(litePath);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE amostra (x INTEGER)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));

    const QString odbcPg = QStringLiteral("Server=%1;Port=%2;Database=%3;BoolsAsChar=0")
                               .arg(pg->host)
                               .arg(pg->port)
                               .arg(pg->database);
    // QString::arg fills the lowest placeholder left each time: host is %1 and port %2 everywhere,
    // then %3 the database, %4 the SQLite path and %5 the options above. ORA's options carry no
    // Database; connect() passes the database to LoginParams::forServer instead.
    const QString ini =
        QStringLiteral("[PG]\nDRIVER=PostgreSQL\nHOST=%1\nPORT=%2\nDATABASE=%3\n"
                       "[LITE]\nDRIVER=SQLITE\nPATH=%4\n"
                       "[ODBCPG]\nDRIVER=ODBC\nODBC DRIVER=PostgreSQL Unicode\nODBC OPTIONS=%5\n"
                       "[ODBCLITE]\nDRIVER=ODBC\nODBC DRIVER=SQLite3\nODBC OPTIONS=Database=%4\n"
                       "[ORA]\nDRIVER=ORACLE\nODBC DRIVER=PostgreSQL Unicode\n"
                       "ODBC SERVER KEY=Database\nODBC OPTIONS=Server=%1;Port=%2;BoolsAsChar=0\n")
            .arg(pg->host)
            .arg(pg->port)
            .arg(pg->database, litePath, odbcPg);
    session = std::make_unique<Session>(AliasStore::parse(ini));
}

inline void EngineDb::TearDown() {
    if (adminConn) {
        if (!schema.isEmpty())
            PQclear(PQexec(adminConn, ("DROP SCHEMA IF EXISTS " + schema + " CASCADE").toUtf8()));
        PQfinish(adminConn);
    }
}

// Uses EXPECT so the test goes on after a failure; the result is empty for a command, a failure or
// no rows.
inline QString EngineDb::admin(const QString& sql) {
    PGresult* r = PQexec(adminConn, sql.toUtf8().constData());
    const auto st = PQresultStatus(r);
    EXPECT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
        << sql.toStdString() << ": " << PQresultErrorMessage(r);
    QString v;
    if (st == PGRES_TUPLES_OK && PQntuples(r) > 0)
        v = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    return v;
}

inline std::unique_ptr<Database> EngineDb::connect(const QString& alias, bool open) {
    auto db = std::make_unique<Database>();
    db->setSession(session.get());
    db->setDatabaseName(QStringLiteral("Geral"));
    // Only the two SQLite aliases go without the server's user and password.
    const bool server = alias != u"LITE" && alias != u"ODBCLITE";
    const QString user = server ? pg->user : QString();
    const QString password = server ? pg->password : QString();
    db->setLogin(alias == u"ORA" ? LoginParams::forServer(alias, pg->database, user, password)
                                 : LoginParams::forAlias(alias, user, password));
    // With open false the database stays unconnected, so a test can change its login first.
    if (open)
        db->setConnected(true);
    return db;
}
