// Fetching a big PostgreSQL table through the engine's ODBC driver (psqlODBC)
// against its libpq driver, each in a process of its own so that memory is
// measured apart. Reads the server from VANTELO_PG_* (as
// scripts/start-postgres prints them). Usage: bench_odbcfetch [rows]
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cstdio>

namespace {

// Resident and peak resident memory of this process, in KiB.
long statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

const char* tableName = "vantelo_bench_big";

std::unique_ptr<Database> openAlias(Session& session, const QString& alias,
                                    const QProcessEnvironment& env) {
    auto db = std::make_unique<Database>();
    db->setSession(&session);
    db->setAliasName(alias);
    db->Params() << QStringLiteral("USER NAME=") + env.value(QStringLiteral("VANTELO_PG_USER"))
                 << QStringLiteral("PASSWORD=") + env.value(QStringLiteral("VANTELO_PG_PASSWORD"));
    db->Open();
    return db;
}

// One run: opens `select * from big` on the alias and reads every row.
int measure(Session& session, const QString& alias, const QProcessEnvironment& env) {
    auto db = openAlias(session, alias, env);
    Query q;
    q.setDatabase(db.get());
    q.setSQL(QStringLiteral("select * from %1").arg(QLatin1String(tableName)));
    const long before = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    q.Open();
    const double first = double(t.nsecsElapsed()) / 1e9;
    const int count = q.RecordCount();
    const double all = double(t.nsecsElapsed()) / 1e9;
    const long peak = statusKb("VmHWM:") - before;
    const long kept = statusKb("VmRSS:") - before;
    std::printf("%s rows=%d first=%.3f all=%.3f peak_kib=%ld kept_kib=%ld\n", qPrintable(alias),
                count, first, all, peak, kept);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto env = QProcessEnvironment::systemEnvironment();
    if (env.value(QStringLiteral("VANTELO_PG_HOST")).isEmpty()) {
        std::fprintf(stderr, "Set VANTELO_PG_* (eval \"$(scripts/start-postgres DIR)\").\n");
        return 2;
    }
    const QString host = env.value(QStringLiteral("VANTELO_PG_HOST"));
    const QString port = env.value(QStringLiteral("VANTELO_PG_PORT"));
    const QString database = env.value(QStringLiteral("VANTELO_PG_DATABASE"));
    Session session(
        AliasStore::parse(QStringLiteral("[PG]\nDRIVER=PostgreSQL\nHOST=%1\nPORT=%2\nDATABASE=%3\n"
                                         "[ODBC]\nDRIVER=ODBC\nODBC DRIVER=PostgreSQL Unicode\n"
                                         "ODBC OPTIONS=Server=%1;Port=%2;Database=%3\n")
                              .arg(host, port, database)));
    const QStringList args = app.arguments();
    try {
        if (args.size() > 2 && args[1] == u"--run")
            return measure(session, args[2], env);

        const int rows = args.size() > 1 ? args[1].toInt() : 1000000;
        {
            // Six columns of an everyday table: key, name, amount, time, date, flag.
            auto db = openAlias(session, QStringLiteral("PG"), env);
            Query q;
            q.setDatabase(db.get());
            q.setSQL(QStringLiteral("drop table if exists %1").arg(QLatin1String(tableName)));
            q.ExecSQL();
            q.setSQL(QStringLiteral("create table %1 as select g as id, 'customer name ' || g "
                                    "as name, (g * 1.25)::numeric(12,2) as amount, timestamp "
                                    "'2024-01-01' + g * interval '1.000001 second' as at, date "
                                    "'2000-01-01' + g % 9000 as day, g % 3 = 0 as active from "
                                    "generate_series(1, %2) g")
                         .arg(QLatin1String(tableName))
                         .arg(rows));
            q.ExecSQL();
            q.setSQL(QStringLiteral("analyze %1").arg(QLatin1String(tableName)));
            q.ExecSQL();
        }
        const QRegularExpression figures(
            QStringLiteral("rows=(\\d+) first=([\\d.]+) all=([\\d.]+) peak_kib=(-?\\d+) "
                           "kept_kib=(-?\\d+)"));
        struct Run {
            double first = 0, all = 0;
            long peak = 0, kept = 0;
            int rows = 0;
        } runs[2];
        const QString aliases[2] = {QStringLiteral("PG"), QStringLiteral("ODBC")};
        for (int i = 0; i < 2; ++i) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(app.applicationFilePath(), {QStringLiteral("--run"), aliases[i]});
            p.waitForFinished(-1);
            const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
            const auto m = figures.match(out);
            if (p.exitCode() != 0 || !m.hasMatch()) {
                std::fprintf(stderr, "%s run failed: %s\n", qPrintable(aliases[i]),
                             qPrintable(out));
                return 1;
            }
            runs[i] = {m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toLong(),
                       m.captured(5).toLong(), m.captured(1).toInt()};
        }
        std::printf("select * from %s (%d rows x 6 columns)\n", tableName, runs[0].rows);
        for (int i = 0; i < 2; ++i)
            std::printf("%-5s first rows %.3f s, all rows %.3f s, peak memory +%ld KiB, "
                        "kept +%ld KiB\n",
                        qPrintable(aliases[i]), runs[i].first, runs[i].all, runs[i].peak,
                        runs[i].kept);
        std::printf("ODBC / libpq: time %.2fx, peak memory %.2fx\n", runs[1].all / runs[0].all,
                    double(runs[1].peak) / double(runs[0].peak));
        auto db = openAlias(session, QStringLiteral("PG"), env);
        db->connection().execute(QStringLiteral("drop table %1").arg(QLatin1String(tableName)));
        return runs[1].rows == runs[0].rows ? 0 : 1;
    } catch (const EngineError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
