#pragma once

// The database kind chosen at login: 0 Oracle, 1 PostgreSQL, 2 Outros. It
// sits below every layer that reads it (the lexer's dialect, the editor,
// the templates, the execute command); the login dialog and the main window
// answer for it.
enum DatabaseKind { kindOracle = 0, kindPostgreSQL = 1, kindOutros = 2 };

class KindSource {
public:
    virtual ~KindSource() = default;
    virtual int databaseKind() const = 0;
};
