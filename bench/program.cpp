// The program's side of the result benchmarks, on the grid the main window
// uses (offscreen). Reads the server from VANTELO_PG_* (as
// scripts/start-postgres prints them).
//   bench_program fetch SQL   opens SQL in the grid and goes to its last
//                             record (the grid's "last record"), for a whole-
//                             process measure of time and peak memory;
//   bench_program open SQL    prints the seconds from the open until the first
//   bench_program live SQL    screen of rows is painted, read-only or live
//                             (the live one starts its transaction first, as
//                             the execute command does).
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"
#include "export/designfonts.h"
#include "results/resultgrid.h"
#include "testserver.h"
#include "widgets/dbnavigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTableView>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFontTwins();
    const TestServer server;
    if (argc != 3 || server.value("HOST").isEmpty()) {
        std::fprintf(stderr, "Usage: bench_program fetch|open|live SQL, with VANTELO_PG_* set.\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString sql = QString::fromLocal8Bit(argv[2]);
    Session session(AliasStore::parse(server.pgAlias()));
    Database db;
    db.setSession(&session);
    db.setAliasName(QStringLiteral("PG"));
    server.login(db);
    try {
        db.Open();
        QWidget window;
        window.setFont(mainWindowFont());
        window.resize(1000, 700);
        auto* view = new QTableView(&window);
        view->resize(1000, 650);
        DBNavigator navigator;
        Query q;
        q.setDatabase(&db);
        ResultGrid grid(q, *view, navigator);
        window.show();
        QApplication::processEvents();
        q.setSQL(sql);
        const bool live = mode == u"live";
        q.setRequestLive(live);
        q.setBeforeLiveRead([&db] {
            if (!db.InTransaction())
                db.StartTransaction();
        });
        QElapsedTimer t;
        t.start();
        q.Open();
        if (live && !db.InTransaction())
            db.StartTransaction();
        if (mode == u"fetch")
            q.Last();
        view->viewport()->repaint();
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        if (mode != u"fetch")
            std::printf("%.4f\n", seconds);
        if (live && !q.CanModify()) {
            std::fprintf(stderr, "The result did not open live.\n");
            return 1;
        }
        // Closed first: a rollback would read the rest of the rows.
        q.Close();
        if (db.InTransaction())
            db.Rollback();
    } catch (const EngineError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
