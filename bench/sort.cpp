// Sorting a big result by a column, as a click on the grid's title does
// (the rows read to the end, then ordered by the column's type), against
// psql running the same query with ORDER BY to /dev/null. Reads the server
// from VANTELO_PG_* (as scripts/start-postgres prints them).
// Usage: bench_sort [rows]
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"
#include "results/columnsort.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const TestServer server;
    if (!server.present())
        return 2;
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    // Text in an order of its own (md5), numerics past a double's precision.
    const QString sql =
        QStringLiteral(
            "select g as id, md5(g::text) || ' cliente' as name, "
            "((g::bigint * 7919) %% 1000003 + 12345678901234567.25)::numeric(30,2) as amount "
            "from generate_series(1, %1) g")
            .arg(rows)
            .replace(QStringLiteral("%%"), QStringLiteral("%"));

    Session session(AliasStore::parse(server.pgAlias()));
    Database db;
    db.setSession(&session);
    db.setAliasName(QStringLiteral("PG"));
    server.login(db);
    try {
        db.Open();
        struct Measure {
            const char* name;
            int column;
            const char* orderBy;
        } measures[] = {{"text (name)", 1, "name"}, {"numeric (amount)", 2, "amount"}};
        for (const Measure& m : measures) {
            Query q;
            q.setDatabase(&db);
            q.setSQL(sql);
            QElapsedTimer t;
            t.start();
            q.Open();
            const int count = q.RecordCount();
            const double read = double(t.nsecsElapsed()) / 1e9;
            std::vector<int> all(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                all[static_cast<size_t>(i)] = i;
            QElapsedTimer s;
            s.start();
            const std::vector<int> order =
                ColumnSort::sorted(q, std::move(all), m.column, Qt::AscendingOrder);
            const double sorted = double(s.nsecsElapsed()) / 1e9;
            const double total = double(t.nsecsElapsed()) / 1e9;
            const double psql =
                server.psql(QStringLiteral("%1 order by %2").arg(sql, QLatin1String(m.orderBy)));
            std::printf("sort by %s, %d rows: read %.3f s + sort %.3f s = %.3f s; "
                        "psql ORDER BY to /dev/null %.3f s; ratio %.2f\n",
                        m.name, count, read, sorted, total, psql, total / psql);
            std::printf("  first rows: %s | %s\n", qPrintable(q.text(order.front(), m.column)),
                        qPrintable(q.text(order[1], m.column)));
        }
    } catch (const EngineError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
