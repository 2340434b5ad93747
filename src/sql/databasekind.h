#pragma once

// Which database a text of SQL is written for. The one name of a database
// product in the program: the server an open connection reports (its
// capabilities), the lexer's dialect, the quoting rules of names and the
// completion's case all read it. The alias file's DRIVER (engine's
// DriverKind) says how a connection is made, not what the server speaks:
// an ODBC alias may lead to any of these.
enum class SqlDialect { Generic, PostgreSQL, Oracle, SQLite };

// The database kind chosen at login: 0 Oracle, 1 PostgreSQL, 2 Outros (the
// index of the login's radio group). The templates and the live-result
// folding read it as it is; the SQL reader maps it with dialectOfLoginKind
// until a connection tells its server.
enum DatabaseKind { kindOracle = 0, kindPostgreSQL = 1, kindOutros = 2 };

constexpr SqlDialect dialectOfLoginKind(int databaseKind) {
    switch (databaseKind) {
    case kindOracle: return SqlDialect::Oracle;
    case kindPostgreSQL: return SqlDialect::PostgreSQL;
    default: return SqlDialect::Generic;
    }
}

class KindSource {
public:
    virtual ~KindSource() = default;
    virtual int databaseKind() const = 0;
    // The dialect of the server behind the main connection while it is
    // open, otherwise the login kind's.
    virtual SqlDialect sqlDialect() const { return dialectOfLoginKind(databaseKind()); }
};
