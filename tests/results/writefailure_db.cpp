// Exports that run into the file-size limit (`ulimit -f`): the write fails
// with the system's reason, never "Unknown error", and no temporary file is
// left beside the target.
#include "resultsfixture.h"

#include "support/pgtest.h"
#include "support/programs.h"

#include <QDir>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

const char* const bigSelect =
    "select repeat('x', 100)::varchar(100) as c from generate_series(1, 100)";

QString tooLarge() { return QString::fromLocal8Bit(std::strerror(EFBIG)); }

// Every name in folder, hidden ones included.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The export command as F12 runs it, in this process, under a limit that the
// header already passes; the signal is ignored as the program ignores it.
class GridExportUnderLimit : public ResultsDb {
protected:
    void SetUp() override {
        ResultsDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        connectDirect();
    }
    QString exportUnderLimit(const char* format, const QString& path) {
        QComboBox& combo = *ui().cmbTableType;
        combo.setCurrentIndex(combo.findData(QLatin1String(format)));
        EXPECT_GE(combo.currentIndex(), 0) << format;
        dlg().clear();
        dlg().choose(path);
        rlimit saved{};
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved;
        tight.rlim_cur = 2048;
        setrlimit(RLIMIT_FSIZE, &tight);
        runCommand([this] { main().btExportClick(); });
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        return dlg().messages().join(QLatin1Char('\n'));
    }
    QTemporaryDir folder;
};

TEST_F(GridExportUnderLimit, ScriptAndHtmlSayTheFileIsTooLarge) {
    main().currentEditor()->setText(QLatin1String(bigSelect));
    ASSERT_TRUE(runCommand([this] { main().btExecClick(); }));
    for (const auto& [format, name] :
         {std::pair{"ttScript", "saida.sql"}, {"ttHTML", "saida.html"}}) {
        SCOPED_TRACE(format);
        const QString out = QDir(folder.path()).filePath(QLatin1String(name));
        EXPECT_EQ(exportUnderLimit(format, out),
                  QStringLiteral("Cannot write file \"%1\". %2.").arg(out, tooLarge()));
        EXPECT_EQ(namesIn(folder.path()), QStringList());
    }
}

// vantelo-export as `ulimit -f 2` leaves it, with the signal's default action.
class HeadlessExportUnderLimit : public ::testing::Test {
protected:
    void SetUp() override {
        const auto server = PgTestServer::fromEnvironment();
        if (!server)
            GTEST_SKIP() << PgTestServer::missingReason().toStdString();
        pg = *server;
        QFile aliases(QDir(config.path()).filePath(QStringLiteral("aliases.ini")));
        ASSERT_TRUE(aliases.open(QIODevice::WriteOnly));
        aliases.write(QStringLiteral("[PGTESTE]\nDRIVER=PostgreSQL\nHOST=%1\nPORT=%2\n"
                                     "DATABASE=%3\n")
                          .arg(pg.host)
                          .arg(pg.port)
                          .arg(pg.database)
                          .toUtf8());
    }
    QString exportUnderLimit(const char* format, const QString& out) {
        QProcess p;
        p.setChildProcessModifier([] {
            const rlimit tight{2048, 2048};
            setrlimit(RLIMIT_FSIZE, &tight);
            std::signal(SIGXFSZ, SIG_DFL);
        });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTELO_ALIASES"),
                   QDir(config.path()).filePath(QStringLiteral("aliases.ini")));
        env.insert(QStringLiteral("VANTELO_PASSWORD"), pg.password);
        p.setProcessEnvironment(env);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(exporterProgram(),
                {QStringLiteral("--alias"), QStringLiteral("PGTESTE"), QStringLiteral("--user"),
                 pg.user, QStringLiteral("--query"), QLatin1String(bigSelect),
                 QStringLiteral("--format"), QLatin1String(format), QStringLiteral("--out"), out});
        p.waitForFinished(120000);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit); // not ended by SIGXFSZ
        EXPECT_EQ(p.exitCode(), 1);
        return QString::fromLocal8Bit(p.readAllStandardError());
    }

    PgTestServer pg;
    QTemporaryDir config;
    QTemporaryDir folder;
};

TEST_F(HeadlessExportUnderLimit, EveryFormatSaysTheFileIsTooLarge) {
    for (const auto& [format, name] : {std::pair{"script", "saida.sql"},
                                       {"html", "saida.html"},
                                       {"excel", "saida.slk"},
                                       {"csv", "saida.csv"}}) {
        SCOPED_TRACE(format);
        const QString out = QDir(folder.path()).filePath(QLatin1String(name));
        EXPECT_EQ(
            exportUnderLimit(format, out),
            QStringLiteral("vantelo-export: Cannot write file \"%1\". %2\n").arg(out, tooLarge()));
        EXPECT_EQ(namesIn(folder.path()), QStringList());
    }
    // The table formats, and XLSX through its library, put the reason in
    // their own sentences.
    for (const auto& [format, name] : {std::pair{"ascii", "saida.txt"},
                                       {"dbase", "saida.dbf"},
                                       {"foxpro", "saida.dbf"},
                                       {"paradox", "saida.db"},
                                       {"xlsx", "saida.xlsx"}}) {
        SCOPED_TRACE(format);
        const QString out = QDir(folder.path()).filePath(QLatin1String(name));
        const QString errors = exportUnderLimit(format, out);
        EXPECT_TRUE(errors.contains(tooLarge())) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QLatin1String("Unknown error"))) << errors.toStdString();
        EXPECT_EQ(namesIn(folder.path()), QStringList());
    }
}
