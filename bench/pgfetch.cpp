// Fetching a big PostgreSQL result through the engine against psql on the
// same query. Reads the server from VANTELO_PG_* (as scripts/start-postgres
// prints them). Usage: bench_pgfetch [rows]
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const TestServer server;
    if (!server.present())
        return 2;
    // The default is one million rows.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    // The query has four columns, all generated by the server, so no table is needed.
    const QString sql =
        QStringLiteral("select g as id, 'customer name ' || g as name, (g * 1.25)::numeric(12,2) "
                       "as amount, timestamp '2024-01-01' + g * interval '1 second' as at "
                       "from generate_series(1, %1) g")
            .arg(rows);

    Session session(AliasStore::parse(server.pgAlias()));
    Database db;
    db.setSession(&session);
    db.setAliasName(QStringLiteral("PG"));
    server.login(db);
    try {
        db.Open();
        Query q;
        q.setDatabase(&db);
        q.setSQL(sql);
        const long before = residentKb();
        QElapsedTimer t;
        t.start();
        q.Open();
        // The first figure is taken once Open returns. The second is taken after RecordCount,
        // which includes reading the rest of the rows.
        const double firstScreen = double(t.nsecsElapsed()) / 1e9;
        const int count = q.RecordCount();
        const double all = double(t.nsecsElapsed()) / 1e9;
        // This is the growth in resident size from before Open to after every row was read.
        const long grown = residentKb() - before;
        const double psqlText = server.psql(sql);
        // psql runs the query twice, once with aligned text output and once as \copy. Only the
        // \copy time is used in the ratio.
        const double psqlCopy = server.psql(QStringLiteral("\\copy (%1) to /dev/null").arg(sql));
        std::printf("rows: %d\n", count);
        // Bytes per row is grown × 1024 / count: 100,000 KiB over 1,000,000 rows gives 102.4.
        std::printf("engine: first rows after %.3f s, all rows after %.3f s, memory +%ld KiB "
                    "(%.1f bytes/row)\n",
                    firstScreen, all, grown, double(grown) * 1024 / count);
        std::printf("psql (aligned output to /dev/null): %.3f s\n", psqlText);
        std::printf("psql \\copy to /dev/null:           %.3f s\n", psqlCopy);
        // Above 1 means the engine took longer than psql's \copy.
        std::printf("ratio engine / psql \\copy: %.2f\n", all / psqlCopy);
    } catch (const EngineError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
