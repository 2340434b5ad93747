// The object browser on a schema of 20,000 tables: the time to show the first
// level (the schemas, on the browser's own connection) and to open the
// schema's tables into the tree, against psql's \dt of the same schema.
// Reads the server from VANTELO_PG_*; makes the schema bench_many once.
// Usage: bench_browser [tables] [runs]
#include "browser/browsermodel.h"
#include "browser/browserreader.h"
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/session.h"
#include "testserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes a copy and sorts it, then picks the element at size/2, so an even count gives the upper
// middle: {3, 1, 2, 4} sorts to {1, 2, 3, 4} and index 2 gives 3.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the event loop until done() holds.
template <typename Done> void until(Done done) {
    // Each pass lets pending events be handled, the browser's replies among them, and then done is
    // checked again.
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Scans the rows under parent in order and compares the display text of column 0. It returns the
// first row that matches, or an invalid index when none does.
QModelIndex child(const BrowserModel& m, const QModelIndex& parent, const QString& label) {
    for (int r = 0; r < m.rowCount(parent); ++r)
        if (m.index(r, 0, parent).data().toString() == label)
            return m.index(r, 0, parent);
    return {};
}

// Counts the ordinary tables (relkind 'r') in bench_many. When the count already equals tables,
// the schema is left as it is, so only the first run or a new size pays for creating it. Otherwise
// the whole schema is dropped and made again.
void makeTables(Database& db, int tables) {
    const QString count = QStringLiteral(
        "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
        "n.nspname = 'bench_many' AND c.relkind = 'r'");
    auto cursor = db.connection().openCursor(count);
    RowStore rows(1);
    // A count of -1 reads every row into the one-column store. The cursor is released before the
    // same connection runs the statements below.
    cursor->fetch(-1, rows);
    cursor.reset();
    // The count comes back as text bytes and is parsed here. A missing schema counts as 0.
    if (rows.cell(0, 0).toByteArray().toInt() == tables)
        return;
    std::printf("making %d tables in bench_many...\n", tables);
    db.connection().execute(QStringLiteral("DROP SCHEMA IF EXISTS bench_many CASCADE"));
    db.connection().execute(QStringLiteral("CREATE SCHEMA bench_many"));
    // In steps, so no transaction holds every table's lock.
    for (int from = 1; from <= tables; from += 1000)
        db.connection().execute(
            QStringLiteral("DO $$BEGIN FOR i IN %1..%2 LOOP EXECUTE format('CREATE TABLE "
                           "bench_many.t%s (id int PRIMARY KEY, nome text)', i); END LOOP; END$$")
                .arg(from)
                .arg(std::min(from + 999, tables)));
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless the caller chose a platform, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TestServer server;
    // Exit status 2 means no server, apart from the 1 used for failures.
    if (!server.present())
        return 2;
    // The defaults are 20,000 tables and 5 runs.
    const int tables = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    Session session(AliasStore::parse(server.pgAlias()));
    Database db;
    db.setSession(&session);
    db.setAliasName(QStringLiteral("PG"));
    server.login(db);
    try {
        db.Open();
        makeTables(db, tables);
    } catch (const EngineError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    std::vector<double> first, open, psql;
    for (int run = 0; run < runs; ++run) {
        // Every run builds a new reader, model and view, so nothing read in an earlier run is
        // reused. The view is shown so that its layout counts in the time.
        BrowserReader reader;
        BrowserModel model(reader);
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.resize(300, 600);
        view.show();
        QElapsedTimer t;
        t.start();
        // As after a login: a new connection, then the schemas.
        reader.start(db.login(), &session);
        model.setConnected(true);
        model.fetchMore({});
        // A reading() of 0 means the model has no reads pending. The first figure therefore covers
        // connecting and listing the schemas.
        until([&] { return model.reading() == 0; });
        first.push_back(double(t.nsecsElapsed()) / 1e9);

        // Opening the schema and reading its folders happens before the timer restarts, so it is
        // not part of the open figure.
        const QModelIndex schema = child(model, {}, QStringLiteral("bench_many"));
        view.expand(schema);
        model.fetchMore(schema);
        until([&] { return model.reading() == 0; });
        const QModelIndex folder = child(model, schema, QStringLiteral("Tabelas"));
        t.restart();
        view.expand(folder);
        model.fetchMore(folder);
        until([&] { return model.reading() == 0; });
        // Scrolling to the last row makes the view lay out the tree down to its end.
        view.scrollTo(model.index(model.rowCount(folder) - 1, 0, folder));
        QApplication::processEvents(); // the view lays the rows out
        open.push_back(double(t.nsecsElapsed()) / 1e9);
        // A tree without every table ends the run with status 1 before any figure is printed.
        if (model.rowCount(folder) != tables) {
            std::fprintf(stderr, "the tree shows %d tables\n", model.rowCount(folder));
            return 1;
        }
        psql.push_back(server.psql(QStringLiteral("\\dt bench_many.*")));
    }
    std::printf("tables: %d, runs: %d (medians)\n", tables, runs);
    std::printf("browser: first level (connect + schemas) %.3f s\n", median(first));
    std::printf("browser: open the schema's tables into the tree %.3f s\n", median(open));
    std::printf("psql -c '\\dt bench_many.*': %.3f s\n", median(psql));
    // A ratio above 1 means the browser took longer than psql.
    std::printf("ratio open / psql: %.2f, first level / psql: %.2f\n", median(open) / median(psql),
                median(first) / median(psql));
    return 0;
}
