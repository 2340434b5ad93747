#pragma once

#include <QProcessEnvironment>
#include <QString>

class Database;

// The test PostgreSQL that scripts/start-postgres describes in VANTELO_PG_*.
class TestServer {
public:
    TestServer() : m_env(QProcessEnvironment::systemEnvironment()) {}

    // False (after saying how to set it) when no server is described.
    bool present() const;
    // VANTELO_PG_<name>: HOST, PORT, DATABASE, USER, PASSWORD.
    QString value(const char* name) const;
    // Alias file text with one alias, PG, on the libpq driver.
    QString pgAlias() const;
    // Gives db the server's user and password.
    void login(Database& db) const;
    // Runs psql with the server's login on command, its output discarded;
    // returns the seconds it ran.
    double psql(const QString& command) const;

private:
    QProcessEnvironment m_env;
};

// Resident memory of this process, in KiB.
long residentKb();
// The most resident memory this process has had so far, in KiB.
long peakResidentKb();
