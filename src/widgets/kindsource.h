#pragma once

// The database kind chosen at login: 0 Oracle, 1 PostgreSQL, 2 Outros.
enum DatabaseKind { kindOracle = 0, kindPostgreSQL = 1, kindOutros = 2 };

class KindSource {
public:
    virtual ~KindSource() = default;
    virtual int databaseKind() const = 0;
};
