// Fetching a big PostgreSQL table through the engine's ODBC driver (psqlODBC)
// against its libpq driver, each in a process of its own so that memory is
// measured apart. A third run reads the same rows with nothing but the ODBC
// API, binding text as UTF-16 (as the engine did before it took psqlODBC's
// UTF-8), for the driver's own share of the time; a fourth binds as the
// engine now does.
// Reads the server from VANTELO_PG_* (as scripts/start-postgres prints
// them). Usage: bench_odbcfetch [rows] [--keep]
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/odbcapi.h"
#include "engine/odbcconnectstring.h"
#include "engine/query.h"
#include "engine/session.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* tableName = "vantelo_bench_big";

std::unique_ptr<Database> openAlias(Session& session, const QString& alias,
                                    const TestServer& server) {
    auto db = std::make_unique<Database>();
    db->setSession(&session);
    db->setAliasName(alias);
    server.login(*db);
    db->Open();
    return db;
}

// One run: opens `select * from big` on the alias and reads every row.
int measure(Session& session, const QString& alias, const TestServer& server) {
    auto db = openAlias(session, alias, server);
    Query q;
    q.setDatabase(db.get());
    q.setSQL(QStringLiteral("select * from %1").arg(QLatin1String(tableName)));
    const long before = residentKb();
    QElapsedTimer t;
    t.start();
    q.Open();
    const double first = double(t.nsecsElapsed()) / 1e9;
    const int count = q.RecordCount();
    const double all = double(t.nsecsElapsed()) / 1e9;
    const long peak = peakResidentKb() - before;
    const long kept = residentKb() - before;
    std::printf("%s rows=%d first=%.3f all=%.3f peak_kib=%ld kept_kib=%ld\n", qPrintable(alias),
                count, first, all, peak, kept);
    return 0;
}

QString odbcOptions(const TestServer& server) {
    return QStringLiteral("Server=%1;Port=%2;Database=%3")
        .arg(server.value("HOST"), server.value("PORT"), server.value("DATABASE"));
}

SQLCHAR* sqlText(const QByteArray& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.constData()));
}

// The same query read with the ODBC API alone: the connection text the
// engine builds, C types and widths for these six columns, the rows per block
// those give, and no conversion or storing of the values. asNow: the text as
// UTF-8 bytes and the boolean as one byte, as the engine binds them in a
// UTF-8 locale; otherwise the text as UTF-16 and the boolean as characters.
int measureDriverAlone(const TestServer& server, bool asNow) {
    ConnectSettings s;
    s.aliasName = QStringLiteral("ODBC");
    s.kind = DriverKind::Odbc;
    s.aliasKeys = {{QStringLiteral("ODBC DRIVER"), QStringLiteral("PostgreSQL Unicode")},
                   {QStringLiteral("ODBC OPTIONS"), odbcOptions(server)}};
    s.userName = server.value("USER");
    s.password = server.value("PASSWORD");
    const QString text = OdbcConnectString::build(s, false);
    SQLHENV henv = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &henv);
    SQLSetEnvAttr(henv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, henv, &dbc);
    const QByteArray connect = text.toUtf8();
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, sqlText(connect), SQL_NTS, nullptr, 0,
                                        nullptr, SQL_DRIVER_NOPROMPT))) {
        std::fprintf(stderr, "driver alone: no connection\n");
        return 1;
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    QElapsedTimer t;
    t.start();
    const QByteArray sql = QByteArray("select * from ") + tableName;
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt, sqlText(sql), SQL_NTS)))
        return 1;
    // id, name, amount, at, day, active.
    const SQLSMALLINT types[6] = {
        SQL_C_CHAR,      asNow ? SQLSMALLINT(SQL_C_CHAR) : SQLSMALLINT(SQL_C_WCHAR),
        SQL_C_CHAR,      SQL_C_TYPE_TIMESTAMP,
        SQL_C_TYPE_DATE, asNow ? SQLSMALLINT(SQL_C_BIT) : SQLSMALLINT(SQL_C_CHAR)};
    const SQLLEN widths[6] = {64,
                              asNow ? 4097 : 2049 * 2,
                              64,
                              sizeof(SQL_TIMESTAMP_STRUCT),
                              sizeof(SQL_DATE_STRUCT),
                              asNow ? 1 : 16};
    SQLLEN rowWidth = 0;
    for (SQLLEN w : widths)
        rowWidth += w + SQLLEN(sizeof(SQLLEN));
    const SQLULEN rows = SQLULEN(std::clamp<SQLLEN>((1 << 20) / rowWidth, 1, 1000));
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    std::vector<std::vector<char>> buffers(6);
    std::vector<std::vector<SQLLEN>> indicators(6);
    for (int c = 0; c < 6; ++c) {
        buffers[size_t(c)].resize(size_t(widths[c]) * rows);
        indicators[size_t(c)].resize(rows);
        SQLBindCol(stmt, SQLUSMALLINT(c + 1), types[c], buffers[size_t(c)].data(), widths[c],
                   indicators[size_t(c)].data());
    }
    long count = 0;
    double first = 0;
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        if (count == 0)
            first = double(t.nsecsElapsed()) / 1e9;
        count += long(fetched);
    }
    const double all = double(t.nsecsElapsed()) / 1e9;
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, henv);
    std::printf("%s rows=%ld first=%.3f all=%.3f peak_kib=0 kept_kib=0\n",
                asNow ? "driver-now" : "driver", count, first, all);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const TestServer server;
    if (!server.present())
        return 2;
    Session session(AliasStore::parse(
        server.pgAlias() +
        QStringLiteral("[ODBC]\nDRIVER=ODBC\nODBC DRIVER=PostgreSQL Unicode\nODBC OPTIONS=") +
        odbcOptions(server) + QLatin1Char('\n')));
    const QStringList args = app.arguments();
    try {
        if (args.size() > 2 && args[1] == u"--run")
            return args[2].startsWith(u"driver")
                       ? measureDriverAlone(server, args[2] == u"driver-now")
                       : measure(session, args[2], server);

        // --keep leaves the table for runs timed from outside (bench/run).
        const bool keep = args.contains(QStringLiteral("--keep"));
        int rows = 1000000;
        for (const QString& a : args.mid(1))
            if (a != u"--keep")
                rows = a.toInt();
        {
            // Six columns of an everyday table: key, name, amount, time, date, flag.
            auto db = openAlias(session, QStringLiteral("PG"), server);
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
        } runs[4];
        const QString aliases[4] = {QStringLiteral("PG"), QStringLiteral("ODBC"),
                                    QStringLiteral("driver"), QStringLiteral("driver-now")};
        for (int i = 0; i < 4; ++i) {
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
        std::printf("psqlODBC alone (ODBC API, no engine, text as UTF-16): first rows %.3f s, all "
                    "rows %.3f s, %.2fx the libpq path; the ODBC path %.2fx this\n",
                    runs[2].first, runs[2].all, runs[2].all / runs[0].all,
                    runs[1].all / runs[2].all);
        std::printf("psqlODBC alone, bound as the engine now binds (text as UTF-8 bytes, boolean "
                    "as one byte): all rows %.3f s; the ODBC path %.2fx this\n",
                    runs[3].all, runs[1].all / runs[3].all);
        if (!keep) {
            auto db = openAlias(session, QStringLiteral("PG"), server);
            db->connection().execute(QStringLiteral("drop table %1").arg(QLatin1String(tableName)));
        }
        return runs[1].rows == runs[0].rows && runs[2].rows == runs[0].rows &&
                       runs[3].rows == runs[0].rows
                   ? 0
                   : 1;
    } catch (const EngineError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
