/*
 * Wraps the test PostgreSQL described by the VANTELO_PG_* environment, captured once at
 * construction. value() reads one of those variables, and present(), pgAlias(), login() and psql()
 * all build on it. HOST alone decides presence, and the same login reaches both the engine and the
 * psql client. Two free helpers read this process's memory from /proc.
 */
#include "testserver.h"

#include "engine/database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

bool TestServer::present() const {
    if (!value("HOST").isEmpty())
        return true;
    std::fprintf(stderr, "Set VANTELO_PG_* (eval \"$(scripts/start-postgres DIR)\").\n");
    return false;
}

QString TestServer::value(const char* name) const {
    return m_env.value(QStringLiteral("VANTELO_PG_") + QLatin1String(name));
}

QString TestServer::pgAlias() const {
    return QStringLiteral("[PG]\nDRIVER=PostgreSQL\nHOST=%1\nPORT=%2\nDATABASE=%3\n")
        .arg(value("HOST"), value("PORT"), value("DATABASE"));
}

void TestServer::login(Database& db) const {
    db.setLogin(LoginParams::forAlias(db.AliasName(), value("USER"), value("PASSWORD")));
}

double TestServer::psql(const QString& command) const {
    QProcess p;
    QProcessEnvironment e = m_env;
    // psql takes the password from PGPASSWORD. -X skips the user's startup file and -q its
    // messages, so mostly the command itself is timed, process start included.
    e.insert(QStringLiteral("PGPASSWORD"), value("PASSWORD"));
    p.setProcessEnvironment(e);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), value("HOST"),
             QStringLiteral("-p"), value("PORT"), QStringLiteral("-U"), value("USER"),
             QStringLiteral("-d"), value("DATABASE"), QStringLiteral("-c"), command});
    p.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e9;
}

long residentKb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The second statm field is resident pages, counted here as 4 KiB each. The result is 0 when
    // the file can't be opened.
    return f.readAll().split(' ').value(1).toLong() * 4;
}

long peakResidentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}
