#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One step of a query plan.
struct PlanNode {
    QString operation;          // "Hash Join", "SCAN zm_cli", "TABLE ACCESS FULL"
    QString relation;           // the table or index it reads, where it reads one
    QString detail;             // conditions, keys
    std::optional<double> rows; // estimated
    std::optional<double> startupCost;
    std::optional<double> totalCost;
    std::optional<double> actualRows; // measured (ANALYZE), per loop
    std::optional<double> actualTime; // measured total time of the node, ms, per loop
    double loops = 1;
    bool costliest = false;
    QList<PlanNode> children;

    // What the node costs itself, without its children: measured time when
    // there is one, else the estimated cost.
    double ownWeight() const;
    double weight() const;
};

// A statement's plan as the server describes it.
struct QueryPlan {
    QList<PlanNode> roots;
    bool analyzed = false;
    QString summary; // planning and execution time, where told
    // The plan as indented text, for the clipboard.
    QString text() const;
};

namespace PlanReader {

// EXPLAIN (FORMAT JSON) of PostgreSQL.
QueryPlan fromPostgresJson(const QString& json);
// SQLite's EXPLAIN QUERY PLAN rows: (id, parent, notused, detail).
QueryPlan fromSqlite(const QList<QStringList>& rows);
// Oracle's plan table rows: (id, parent id, operation, object, rows, cost).
QueryPlan fromPlanTable(const QList<QStringList>& rows);
// Marks the nodes that take the largest share of the plan (at least the
// heaviest one).
void markCostliest(QueryPlan& plan);

} // namespace PlanReader
