// The table formats that size a field from the data keep the rows in a
// hidden spool beside the table while they read them once; an interrupted
// export leaves neither the spool nor the table's temporary files behind.
#include "support/pgtest.h"
#include "support/programs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

TEST(TableSpool, AnInterruptedExportLeavesNoSpool) {
    const auto pg = PgTestServer::fromEnvironment();
    if (!pg)
        GTEST_SKIP() << PgTestServer::missingReason().toStdString();
    QTemporaryDir config;
    QTemporaryDir folder;
    QFile aliases(QDir(config.path()).filePath(QStringLiteral("aliases.ini")));
    ASSERT_TRUE(aliases.open(QIODevice::WriteOnly));
    aliases.write(QStringLiteral("[PGTESTE]\nDRIVER=PostgreSQL\nHOST=%1\nPORT=%2\nDATABASE=%3\n")
                      .arg(pg->host)
                      .arg(pg->port)
                      .arg(pg->database)
                      .toUtf8());
    aliases.close();
    auto files = [&] {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    };
    // A number without a declared size: its field waits for the last row.
    // Rows come slowly, so the export is under way when the signal comes.
    const QString slow = QStringLiteral(
        "select g, g * 1.5 as n, (case when g % 500 = 0 then pg_sleep(0.05) end)::text as s "
        "from generate_series(1, 100000) g");
    const std::pair<const char*, int> cases[] = {{"ascii", SIGINT}, {"dbase", SIGTERM}};
    for (const auto& [format, signal] : cases) {
        SCOPED_TRACE(format);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTELO_ALIASES"), aliases.fileName());
        env.insert(QStringLiteral("VANTELO_PASSWORD"), pg->password);
        p.setProcessEnvironment(env);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(exporterProgram(),
                {QStringLiteral("--alias"), QStringLiteral("PGTESTE"), QStringLiteral("--user"),
                 pg->user, QStringLiteral("--query"), slow, QStringLiteral("--format"),
                 QLatin1String(format), QStringLiteral("--out"),
                 QDir(folder.path()).filePath(QStringLiteral("saida"))});
        ASSERT_TRUE(p.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (files().filter(QStringLiteral(".spool")).isEmpty() &&
               p.state() == QProcess::Running && clock.elapsed() < 60000)
            p.waitForFinished(10);
        ASSERT_EQ(files().filter(QStringLiteral(".spool")).size(), 1)
            << files().join(u' ').toStdString();
        p.waitForFinished(300); // well under way
        ASSERT_EQ(p.state(), QProcess::Running) << "the export ended before it was interrupted";
        ::kill(pid_t(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit); // it still ends as the signal says
        EXPECT_EQ(files(), QStringList());
    }
}
