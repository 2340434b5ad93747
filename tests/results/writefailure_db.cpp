// Exports that run into the file-size limit (`ulimit -f`): the write fails
// with the system's reason, never "Unknown error", the earlier file stays and
// no temporary file is left beside the target. XLSX is written through a
// library whose own temporary files must be watched too.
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

// Rows whose sheet is larger than 100 KiB while the whole workbook, packed,
// is smaller: only the library's temporary file of the rows meets the limit.
const char* const packedSelect = "select g, md5(g::text) from generate_series(1, 2000) g";

void writeEarlier(const QString& path) {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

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
    // replacing: the answer to whether a table replaces the earlier file.
    QString exportUnderLimit(const char* format, const QString& path, rlim_t limit = 2048,
                             bool replacing = false) {
        QComboBox& combo = *ui().cmbTableType;
        combo.setCurrentIndex(combo.findData(QLatin1String(format)));
        EXPECT_GE(combo.currentIndex(), 0) << format;
        dlg().clear();
        dlg().choose(path);
        if (replacing)
            dlg().answer(mrYes);
        rlimit saved{};
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved;
        tight.rlim_cur = limit;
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

TEST_F(GridExportUnderLimit, TablesAndXlsxSayWhyAndKeepTheEarlierFile) {
    main().currentEditor()->setText(QLatin1String(bigSelect));
    ASSERT_TRUE(runCommand([this] { main().btExecClick(); }));
    // Each format first asks whether to replace the earlier file.
    for (const char* format : {"ttASCII", "ttDBase"}) {
        SCOPED_TRACE(format);
        const QString out =
            QDir(folder.path())
                .filePath(QLatin1String(format) == "ttASCII" ? "saida.txt" : "saida.dbf");
        writeEarlier(out);
        const QString errors = exportUnderLimit(format, out, 2048, true);
        EXPECT_TRUE(errors.contains(tooLarge())) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QLatin1String("desconhecido"))) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QLatin1String("Unknown"))) << errors.toStdString();
        EXPECT_EQ(contents(out), "earlier");
        EXPECT_EQ(namesIn(folder.path()), QStringList{QFileInfo(out).fileName()});
        QFile::remove(out);
    }
    // A write cut short part way, past the first blocks.
    main().currentEditor()->setText(QLatin1String(packedSelect));
    ASSERT_TRUE(runCommand([this] { main().btExecClick(); }));
    const QString text = QDir(folder.path()).filePath(QStringLiteral("saida.txt"));
    writeEarlier(text);
    const QString errors = exportUnderLimit("ttASCII", text, 50 * 1024, true);
    EXPECT_TRUE(errors.contains(tooLarge())) << errors.toStdString();
    EXPECT_EQ(contents(text), "earlier");
    QFile::remove(text);

    const QString out = QDir(folder.path()).filePath(QStringLiteral("saida.xlsx"));
    writeEarlier(out);
    EXPECT_EQ(exportUnderLimit("ttXLSX", out, 100 * 1024, true),
              QStringLiteral("Cannot write file \"%1\". %2.").arg(out, tooLarge()));
    EXPECT_EQ(contents(out), "earlier");
    EXPECT_EQ(namesIn(folder.path()), QStringList{"saida.xlsx"});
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
    QString exportUnderLimit(const char* format, const QString& out, rlim_t limit = 2048,
                             const char* select = bigSelect) {
        QProcess p;
        p.setChildProcessModifier([limit] {
            const rlimit tight{limit, limit};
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
                 pg.user, QStringLiteral("--query"), QLatin1String(select),
                 QStringLiteral("--format"), QLatin1String(format), QStringLiteral("--out"), out});
        p.waitForFinished(120000);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit); // not ended by SIGXFSZ
        EXPECT_EQ(p.exitCode(), limit == RLIM_INFINITY ? 0 : 1);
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

// ASCII and the other formats that size their fields from the data keep the
// rows in a temporary file first; its write stops part way under a limit.
TEST_F(HeadlessExportUnderLimit, TablesSizedFromTheDataSayWhy) {
    for (const auto& [format, name] :
         {std::pair{"ascii", "saida.txt"}, {"dbase", "saida.dbf"}, {"paradox", "saida.db"}}) {
        SCOPED_TRACE(format);
        const QString out = QDir(folder.path()).filePath(QLatin1String(name));
        writeEarlier(out);
        const QString errors = exportUnderLimit(format, out, 100 * 1024,
                                                "select g, md5(g::text) || md5((g + 1)::text) "
                                                "from generate_series(1, 20000) g");
        EXPECT_TRUE(errors.contains(tooLarge())) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QLatin1String("Unknown error"))) << errors.toStdString();
        EXPECT_EQ(contents(out), "earlier");
        EXPECT_EQ(namesIn(folder.path()), QStringList{QLatin1String(name)});
        QFile::remove(out);
    }
}

// The rows' temporary file meets the limit while the packed workbook would
// not: the library does not notice, the writer must.
TEST_F(HeadlessExportUnderLimit, XlsxWhoseRowsMeetTheLimitFailsAndKeepsTheEarlierFile) {
    const QString out = QDir(folder.path()).filePath(QStringLiteral("saida.xlsx"));
    writeEarlier(out);
    EXPECT_EQ(
        exportUnderLimit("xlsx", out, 100 * 1024, packedSelect),
        QStringLiteral("vantelo-export: Cannot write file \"%1\". %2\n").arg(out, tooLarge()));
    EXPECT_EQ(contents(out), "earlier");
    EXPECT_EQ(namesIn(folder.path()), QStringList{"saida.xlsx"});

    // A limit just under the sheet's part: the rows fit, the library's copy
    // of them into the part does not.
    QFile::remove(out);
    EXPECT_EQ(exportUnderLimit("xlsx", out, RLIM_INFINITY, packedSelect), QString());
    QProcess unzip;
    unzip.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, zipfile; print(zipfile.ZipFile(sys.argv[1])"
                                ".getinfo('xl/worksheets/sheet1.xml').file_size)"),
                 out});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    const qint64 part = unzip.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_GT(part, 100 * 1024);
    writeEarlier(out);
    const QString errors = exportUnderLimit("xlsx", out, rlim_t(part - 50), packedSelect);
    EXPECT_TRUE(
        errors.startsWith(QStringLiteral("vantelo-export: Cannot write file \"%1\".").arg(out)))
        << errors.toStdString();
    EXPECT_EQ(contents(out), "earlier");
    EXPECT_EQ(namesIn(folder.path()), QStringList{"saida.xlsx"});
}
