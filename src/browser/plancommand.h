#pragma once

#include "browser/queryplan.h"
#include "sql/databasekind.h"

#include <QString>

class Database;
class EditorHost;
class SqlEditor;

// The plan command: the plan of the selection, or of the statement under the
// cursor, asked of the main connection (so it sees the user's own temporary
// tables and uncommitted work) and drawn as a tree. A measured plan
// (ANALYZE) runs the statement inside a savepoint, or a transaction of its
// own, that is rolled back.
class PlanCommand {
public:
    PlanCommand(Database& database, EditorHost& editors, const KindSource& kind);

    void PlanoClick();
    // The plan of a statement; analyze runs it (PostgreSQL).
    QueryPlan plan(const QString& statement, bool analyze);
    // Measures the plan when the user agrees (a statement that changes data
    // is run and undone); nothing when the user declines.
    std::optional<QueryPlan> analyzed(const QString& statement);
    bool canAnalyze() const;

    // Whether a statement may change data (it writes, or calls what may).
    static bool changesData(const QString& statement);
    // The statement the command explains: the selection, or the one under the cursor.
    static QString statementAt(const SqlEditor& editor, SqlDialect dialect);

private:
    template <typename Work> auto undone(Work work);

    Database& m_db;
    EditorHost& m_editors;
    const KindSource& m_kind;
};
