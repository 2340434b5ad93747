// Exporting a big PostgreSQL result in every format, beside psql's \copy of
// the same query to a CSV file. Prints the time and the memory the export
// added on top of the fetched result (the writers stream, so it should not
// grow with the rows), and what letting the message loop run after every
// record would cost against once per time slice. Reads the server from
// VANTELO_PG_* (as scripts/start-postgres prints them).
// Usage: bench_export [rows]   (runs offscreen)
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"
#include "export/batchmove.h"
#include "export/localtable.h"
#include "results/resultgrid.h"
#include "results/twwexportoptions.h"
#include "testserver.h"
#include "widgets/dbnavigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Holds the elapsed time, the change in resident size across the run (negative if memory was
// freed), and the size of the written file.
struct Figure {
    double seconds;
    long grownKb;
    qint64 bytes;
};

// Reads residentKb before and after run. It reads the file size only after run, and a missing file
// gives 0.
Figure measure(const QString& file, const std::function<void()>& run) {
    const long before = residentKb();
    QElapsedTimer t;
    t.start();
    run();
    return {double(t.nsecsElapsed()) / 1e9, residentKb() - before, QFileInfo(file).size()};
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen is set whether or not the caller chose a platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TestServer server;
    if (!server.present())
        return 2;
    // The default is 300,000 rows.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 300000;
    const QString sql =
        QStringLiteral("select g as id, 'customer name ' || g as name, (g * 1.25)::numeric(12,2) "
                       "as amount, timestamp '2024-01-01' + g * interval '1 second' as at, "
                       "date '2024-01-01' + (g % 365) as day, g % 2 = 0 as flag "
                       "from generate_series(1, %1) g")
            .arg(rows);

    Session session(AliasStore::parse(server.pgAlias()));
    Database db;
    db.setSession(&session);
    db.setAliasName(QStringLiteral("PG"));
    server.login(db);
    // Every output file goes into this directory, which is deleted when it goes out of scope.
    QTemporaryDir dir;
    try {
        db.Open();
        Query q;
        q.setDatabase(&db);
        q.setSQL(sql);
        q.Open();
        // The result is opened and fully counted before any export, so its memory is already in
        // the baseline each measure takes. The count also sets the batch moves' record count.
        const int count = q.RecordCount();
        QTableView view;
        DBNavigator navigator;
        ResultGrid grid(q, view, navigator);
        view.resize(800, 600);
        std::printf("rows: %d, result held in memory: %ld KiB\n", count, residentKb());

        // This \copy time divides every ratio printed below.
        const double copy = server.psql(QStringLiteral("\\copy (%1) to '%2' csv header")
                                            .arg(sql, dir.filePath(QStringLiteral("copy.csv"))));
        std::printf("%-28s %8.3f s %12lld bytes\n", "psql \\copy to csv", copy,
                    QFileInfo(dir.filePath(QStringLiteral("copy.csv"))).size());

        // One options object serves every grid format. Each pass changes only the type and the
        // file before calling Export.
        TwwExportOptions& e = grid.ExportOptions();
        const struct {
            const char* name;
            TwwGridExportType type;
            const char* file;
        } grids[] = {{"Script (delimited text)", wwgetTxt, "x.sql"},
                     {"HTML", wwgetHTML, "x.html"},
                     {"Excel (SYLK)", wwgetSYLK, "x.xls"}};
        for (const auto& g : grids) {
            e.ExportType = g.type;
            e.FileName = dir.filePath(QLatin1String(g.file));
            const Figure f = measure(e.FileName, [&] { e.Export(); });
            std::printf("%-28s %8.3f s %12lld bytes  memory +%ld KiB  ratio to \\copy %.2f\n",
                        g.name, f.seconds, f.bytes, f.grownKb, f.seconds / copy);
        }

        const struct {
            const char* name;
            TTableType type;
            const char* file;
        } tables[] = {{"dBase", ttDBase, "x.dbf"},
                      {"FoxPro", ttFoxPro, "f.dbf"},
                      {"Paradox", ttParadox, "x.db"},
                      {"ASCII", ttASCII, "x.txt"}};
        // Each table format writes into the temporary directory under its own file name. FoxPro
        // uses f.dbf so that it does not overwrite dBase's x.dbf.
        for (const auto& t : tables) {
            TTable table;
            table.setDatabaseName(dir.path());
            table.setTableName(QLatin1String(t.file));
            table.setTableType(t.type);
            TBatchMove move;
            move.setSource(&q);
            move.setDestination(&table);
            // batCopy copies the first count records from the query into the table.
            move.setMode(batCopy);
            move.setRecordCount(count);
            // The size comes from the table's own file path, not from the name given above.
            const Figure f = measure(table.filePath(), [&] { move.Execute(); });
            std::printf("%-28s %8.3f s %12lld bytes  memory +%ld KiB  ratio to \\copy %.2f\n",
                        t.name, f.seconds, f.bytes, f.grownKb, f.seconds / copy);
        }

        // The message loop after every record against once per 50 ms slice.
        e.ExportType = wwgetTxt;
        e.FileName = dir.filePath(QStringLiteral("loop.sql"));
        // The progress value is ignored; the callback only runs the message loop, once per record.
        e.setProgress([](int) { QApplication::processEvents(); });
        const Figure every = measure(e.FileName, [&] { e.Export(); });
        QElapsedTimer slice;
        slice.start();
        // The second export writes over loop.sql. It runs the loop only when 50 ms have passed
        // since the last time, then restarts the slice.
        e.setProgress([&slice](int) {
            if (slice.elapsed() >= 50) {
                QApplication::processEvents();
                slice.restart();
            }
        });
        const Figure sliced = measure(e.FileName, [&] { e.Export(); });
        // A ratio above 1 is the cost of running the loop after every record.
        std::printf("Script, message loop per record: %.3f s; per 50 ms slice: %.3f s (%.2fx)\n",
                    every.seconds, sliced.seconds, every.seconds / sliced.seconds);
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
