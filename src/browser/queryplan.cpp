/*
 * Turns each server's plan output into a tree of PlanNode values, and turns the tree back into
 * indented text. fromPostgresJson walks PostgreSQL's nested JSON, while fromSqlite and
 * fromPlanTable rebuild the tree from flat rows that name their parents. weight and ownWeight give
 * each node's share, using measured time when present and estimated total cost otherwise.
 * markCostliest uses these weights after parsing to flag the dominant steps. QueryPlan::text
 * renders the same tree for the clipboard.
 */
#include "browser/queryplan.h"

#include "engine/engineerror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>

double PlanNode::weight() const {
    // Measured time is per loop, so it is multiplied by the loop count: 0.5 ms over 10 loops
    // weighs 5. Without a measurement the estimated total cost is used, and a node with neither
    // weighs 0.
    if (actualTime)
        return *actualTime * loops;
    return totalCost.value_or(0);
}

// A node's weight includes its children, so subtracting each child's weight leaves the node's own
// part: a join costing 100 over scans of 30 and 50 owns 20. The result is clamped at 0 because the
// children's weights can add up to more than the parent's.
double PlanNode::ownWeight() const {
    double own = weight();
    for (const PlanNode& c : children)
        own -= c.weight();
    return std::max(own, 0.0);
}

namespace {

QString number(double value) {
    return value == double(qint64(value)) ? QString::number(qint64(value))
                                          : QString::number(value, 'f', 2);
}

// Each level indents four more spaces, and steps below the top get an arrow; the detail line sits
// six spaces past its step's indent. At depth 1 this gives four spaces, then "-> Seq Scan em t
// (custo=0..35.5 linhas=2550)".
void writeText(const PlanNode& n, int depth, QString& out) {
    out += QString(depth * 4, QLatin1Char(' '));
    if (depth > 0)
        out += QStringLiteral("-> ");
    out += n.operation;
    if (!n.relation.isEmpty())
        out += QStringLiteral(" em ") + n.relation;
    QStringList figures;
    if (n.totalCost)
        figures << QStringLiteral("custo=%1..%2")
                       .arg(number(n.startupCost.value_or(0)), number(*n.totalCost));
    if (n.rows)
        figures << QStringLiteral("linhas=%1").arg(number(*n.rows));
    // Actual figures are written only when a time was measured; if actual rows are missing, they
    // print as 0.
    if (n.actualTime)
        figures << QStringLiteral("real: linhas=%1 tempo=%2 ms laços=%3")
                       .arg(number(n.actualRows.value_or(0)), number(*n.actualTime),
                            number(n.loops));
    if (!figures.isEmpty())
        out += QStringLiteral("  (") + figures.join(QLatin1Char(' ')) + QLatin1Char(')');
    if (n.costliest)
        out += QStringLiteral("  <== mais custoso");
    out += QLatin1Char('\n');
    if (!n.detail.isEmpty())
        out += QString(depth * 4 + 6, QLatin1Char(' ')) + n.detail + QLatin1Char('\n');
    for (const PlanNode& c : n.children)
        writeText(c, depth + 1, out);
}

// An absent key and a JSON null both mean no value; any other value is read as a double, so a
// non-number gives 0.
std::optional<double> numberOf(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return v.toDouble();
}

PlanNode pgNode(const QJsonObject& o) {
    PlanNode n;
    n.operation = o.value(QLatin1String("Node Type")).toString();
    // "ModifyTable" says what it does in "Operation" (Insert, Update, Delete).
    const QString operation = o.value(QLatin1String("Operation")).toString();
    if (!operation.isEmpty())
        n.operation = operation;
    const QString join = o.value(QLatin1String("Join Type")).toString();
    // Inner joins are left unnamed; any other join type is appended, as in "Hash Join Left".
    if (!join.isEmpty() && join != QLatin1String("Inner"))
        n.operation += QLatin1Char(' ') + join;
    QString relation = o.value(QLatin1String("Relation Name")).toString();
    if (!relation.isEmpty()) {
        const QString schema = o.value(QLatin1String("Schema")).toString();
        if (!schema.isEmpty())
            relation = schema + QLatin1Char('.') + relation;
        const QString alias = o.value(QLatin1String("Alias")).toString();
        // The alias is appended only when it differs from the bare table name, as in
        // "public.orders o".
        if (!alias.isEmpty() && alias != o.value(QLatin1String("Relation Name")).toString())
            relation += QLatin1Char(' ') + alias;
    }
    const QString index = o.value(QLatin1String("Index Name")).toString();
    if (!index.isEmpty())
        relation += (relation.isEmpty() ? QString() : QStringLiteral(" usando ")) + index;
    n.relation = relation;
    QStringList detail;
    for (const char* key : {"Hash Cond", "Merge Cond", "Join Filter", "Index Cond", "Filter",
                            "Recheck Cond", "Sort Key", "Group Key", "Output"}) {
        const QJsonValue v = o.value(QLatin1String(key));
        // Array values are joined with commas; anything else is read as a string, so a missing key
        // gives empty text and adds no detail.
        QString text = v.isArray() ? [&] {
            QStringList parts;
            for (const QJsonValue& p : v.toArray())
                parts << p.toString();
            return parts.join(QStringLiteral(", "));
        }()
                                   : v.toString();
        if (!text.isEmpty())
            detail << QLatin1String(key) + QStringLiteral(": ") + text;
    }
    n.detail = detail.join(QStringLiteral("; "));
    n.rows = numberOf(o, "Plan Rows");
    n.startupCost = numberOf(o, "Startup Cost");
    n.totalCost = numberOf(o, "Total Cost");
    n.actualRows = numberOf(o, "Actual Rows");
    n.actualTime = numberOf(o, "Actual Total Time");
    // A node without Actual Loops counts as one loop, so weight leaves its time unscaled.
    n.loops = numberOf(o, "Actual Loops").value_or(1);
    for (const QJsonValue& c : o.value(QLatin1String("Plans")).toArray())
        n.children.append(pgNode(c.toObject()));
    return n;
}

} // namespace

QString QueryPlan::text() const {
    QString out;
    for (const PlanNode& n : roots)
        writeText(n, 0, out);
    if (!summary.isEmpty())
        out += summary + QLatin1Char('\n');
    return out;
}

namespace PlanReader {

QueryPlan fromPostgresJson(const QString& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    // The text must parse as a JSON array with one element per plan, each holding a Plan object;
    // anything else throws EngineError with the parser's message.
    if (doc.isNull() || !doc.isArray())
        throw EngineError(QStringLiteral("Plano ilegível: ") + error.errorString());
    QueryPlan plan;
    QStringList summary;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject top = v.toObject();
        plan.roots.append(pgNode(top.value(QLatin1String("Plan")).toObject()));
        if (const auto t = numberOf(top, "Planning Time"))
            summary << QStringLiteral("Planejamento: %1 ms").arg(number(*t));
        if (const auto t = numberOf(top, "Execution Time")) {
            summary << QStringLiteral("Execução: %1 ms").arg(number(*t));
            // Execution Time is present only in ANALYZE output, so it marks the plan as measured
            // and makes the view show the actual columns.
            plan.analyzed = true;
        }
    }
    plan.summary = summary.join(QStringLiteral("; "));
    markCostliest(plan);
    return plan;
}

QueryPlan fromSqlite(const QList<QStringList>& rows) {
    // Each row names its parent's id; 0 is the top.
    QueryPlan plan;
    std::function<QList<PlanNode>(const QString&)> under = [&](const QString& parent) {
        QList<PlanNode> out;
        for (const QStringList& r : rows)
            if (r.value(1) == parent && r.value(0) != parent) {
                PlanNode n;
                // SQLite gives only the detail text, which becomes the operation; no rows or costs
                // are read.
                n.operation = r.value(3);
                n.children = under(r.value(0));
                out.append(n);
            }
        return out;
    };
    plan.roots = under(QStringLiteral("0"));
    return plan;
}

QueryPlan fromPlanTable(const QList<QStringList>& rows) {
    QueryPlan plan;
    std::function<QList<PlanNode>(const QString&)> under = [&](const QString& parent) {
        QList<PlanNode> out;
        for (const QStringList& r : rows)
            if (r.value(1) == parent) {
                PlanNode n;
                n.operation = r.value(2).trimmed();
                n.relation = r.value(3);
                // Empty cardinality or cost, which is how NULL arrives, leaves the value unset
                // rather than 0.
                if (!r.value(4).isEmpty())
                    n.rows = r.value(4).toDouble();
                if (!r.value(5).isEmpty())
                    n.totalCost = r.value(5).toDouble();
                n.children = under(r.value(0));
                out.append(n);
            }
        return out;
    };
    // Oracle's top step has a NULL parent id, which arrives as empty text, so the walk starts from
    // the empty string.
    plan.roots = under(QString());
    markCostliest(plan);
    return plan;
}

void markCostliest(QueryPlan& plan) {
    // Two passes. The first sums every node's own weight and finds the largest; the second marks
    // each node that reaches that largest value or a quarter of the sum. Own weights of 60, 25 and
    // 15 give a total of 100, so 60 and 25 are marked.
    double total = 0, heaviest = 0;
    std::function<void(const PlanNode&)> scan = [&](const PlanNode& n) {
        total += n.ownWeight();
        heaviest = std::max(heaviest, n.ownWeight());
        for (const PlanNode& c : n.children)
            scan(c);
    };
    for (const PlanNode& n : plan.roots)
        scan(n);
    // When every weight is zero, as in a plan without costs, nothing is marked.
    if (heaviest <= 0)
        return;
    // The heaviest node, and any that takes a quarter of the whole.
    std::function<void(PlanNode&)> mark = [&](PlanNode& n) {
        n.costliest = n.ownWeight() >= heaviest || n.ownWeight() >= total / 4;
        for (PlanNode& c : n.children)
            mark(c);
    };
    for (PlanNode& n : plan.roots)
        mark(n);
}

} // namespace PlanReader
