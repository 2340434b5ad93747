#pragma once

#include <QDateTime>
#include <QString>

// What one run of the execute command did, as the SQL history keeps it.
struct ExecutedSql {
    QDateTime started;
    QString sql;           // the text as run (trimmed, before case folding)
    QString alias;         // the main connection's alias
    int databaseKind = -1; // 0 Oracle, 1 PostgreSQL, 2 Outros
    QString userName;      // never the password
    qint64 elapsedMs = 0;
    qint64 rows = -1;      // rows of a result or rows affected; -1 when unknown
    bool moreRows = false; // a result with rows beyond those fetched
    QString error;         // the failure's message; empty on success
};

// Told about every text the execute command runs. It must return at once:
// the command does not wait for it.
class ExecutionLog {
public:
    virtual ~ExecutionLog() = default;
    virtual void executed(const ExecutedSql& run) = 0;
};
