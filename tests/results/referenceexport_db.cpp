// Every export format on a mid-size result with awkward values, compared
// byte for byte with files kept in tests/results/reference. The references
// were written by the exporters before any work on their speed; a change in
// any output byte fails here. VANTELO_WRITE_REFERENCE=1 writes them anew
// (only for a deliberate change of output).
#include "resultsfixture.h"

#include "support/pgtest.h"
#include "support/programs.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QProcess>
#include <QUrl>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if !defined(VANTELO_REFERENCE_DIR)
#error "VANTELO_REFERENCE_DIR names the reference files"
#endif

namespace {

// 300 rows: NULLs in every column, empty and accented texts, line breaks
// (also at position 0), trailing blanks, numerics of 12 integer digits,
// timestamps with fractions and dates before 1900; column names that repeat
// but for their case or only after shortening, a name with a comma, a
// semicolon and double quotes, and Windows-1252's 0x80-0x9F letters in a
// character column.
const char* const awkwardSelect =
    "select g as id, "
    "case when g % 7 = 0 then null when g % 11 = 0 then '' "
    "     else 'Nome ' || g || ' çãé ÁÉÍ ' || repeat('x', g % 20) end::varchar(40) as nome, "
    "case when g % 5 = 0 then null "
    "     else ((g * 1234567.89) - 150000000)::numeric(12,2) end as valor, "
    "case when g % 13 = 0 then null "
    "     else (g * 987654321.123 * (-1) ^ g)::numeric(15,3) end as grande, "
    "case when g % 9 = 0 then null else timestamp '1899-12-01 04:05:06.789' "
    "     + g * interval '137 days 3 hours 17 minutes 1.25 seconds' end as quando, "
    "case when g % 4 = 0 then null else g % 3 = 0 end as ativo, "
    "case when g % 6 = 0 then null when g % 17 = 0 then E'\\r\\nlinha inicial' "
    "     when g % 8 = 0 then E'várias\\r\\nlinhas\\naqui  ' "
    "     else 'Texto ' || g || ' com acentuação: ação, pão, €; \"aspas\" & <b>tags</b>' "
    "end as nota, "
    "case when g % 10 = 0 then null else date '1899-12-20' + g * 97 end as dia, "
    "g % 3 as \"ID\", "
    "case when g % 12 = 0 then null "
    "     else '€ ' || g || ' “aspas” – fim… ‘x’ • ™ Š œ Ÿ † ‰' end::varchar(40) "
    "     as \"preço; \"\"líquido\"\", R$\", "
    "(g * 2)::varchar(8) as quantidade_vendida_no_periodo_a, "
    "(g * 3)::varchar(8) as quantidade_vendida_no_periodo_b "
    "from generate_series(1, 300) g order by g";

// Stands in for the desktop's programs for the files shown afterwards.
class NoOpener : public QObject {
    Q_OBJECT
public:
    // Registers this object's open slot as the handler for file URLs, so a request to show an
    // exported file calls open() here instead of starting a desktop program; the destructor
    // removes the handler again, so it lasts only while the object lives.
    NoOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~NoOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
public slots:
    // Ignores the URL; the exported file stays on disk as written, for the byte comparison.
    void open(const QUrl&) {}
};

// Each pair is a design font and the metric twin put in its place; SetUp inserts them and TearDown
// removes them, so the substitutions do not reach other tests.
const std::pair<const char*, const char*> fontTwins[] = {{"Courier New", "Liberation Mono"},
                                                         {"MS Sans Serif", "Liberation Sans"},
                                                         {"Arial", "Liberation Sans"}};

// A file that cannot be opened reads as "<no file>", so a missing reference or a missing export
// compares unequal instead of failing here.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

// What varies from run to run: the folder in the HTML title, the dBase
// date of last update and some bytes of the Paradox header.
QByteArray stable(const QString& name, const QString& folder, QByteArray bytes) {
    // Each occurrence of the export folder, in the platform's separators and UTF-8, becomes
    // "<DIR>", so references do not depend on the temporary folder's name.
    bytes.replace(QDir::toNativeSeparators(folder).toUtf8(), "<DIR>");
    // Zeroes bytes 1 to 3 of a dBase header, the date of last update; the size guard keeps those
    // indexes inside the file.
    if (name.endsWith(QLatin1String(".dbf")) && bytes.size() > 4)
        bytes.replace(1, 3, "\0\0\0", 3);
    // A Paradox header holds the time of writing and some memory pxlib
    // leaves in it (the data blocks after the header are compared whole).
    if (name.endsWith(QLatin1String(".db")) && bytes.size() > 2048) {
        // After the two bytes of type and length of each field come the
        // memory addresses of the table's and each field's name.
        const int fields = quint8(bytes[33]) | quint8(bytes[34]) << 8;
        // The field count is read little-endian from bytes 33 and 34; the two-byte type and length
        // pairs start at 120, so the name addresses follow them. With 12 fields, names is 144 and
        // 52 bytes are zeroed: four for the table name and four for each field.
        const int names = 120 + 2 * fields;
        // Each range is half-open and is replaced by as many zero bytes, so the file's size and
        // every later offset stay as written.
        for (const auto& [from, to] : {std::pair{48, 56}, std::pair{85, 86}, std::pair{96, 100},
                                       std::pair{names, names + 4 * (fields + 1)}})
            bytes.replace(from, to - from, QByteArray(to - from, '\0'));
    }
    return bytes;
}

// Every file under folder (one level of subfolders), by relative name.
QStringList filesUnder(const QString& folder) {
    // Relative names keep the "foxpro/" prefix, the same form the references are stored under.
    QStringList names;
    // Only the folder itself and its "foxpro" subfolder are read, the two places the exports write
    // to.
    for (const QString& sub : {QString(), QStringLiteral("foxpro")}) {
        const QDir dir(QDir(folder).filePath(sub));
        // Files only, so the foxpro folder is not listed itself; Hidden also lists dot files, so a
        // temporary file left behind is counted by the tests that expect an empty folder.
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
            names << (sub.isEmpty() ? name : sub + QLatin1Char('/') + name);
    }
    return names;
}

// Compares every file under folder with its reference.
void expectReferenceBytes(const QString& folder) {
    const QDir reference(QStringLiteral(VANTELO_REFERENCE_DIR));
    const QStringList written = filesUnder(folder);
    // Seven formats give eleven files because some write a companion beside the file named (the
    // mode test names .sch for ASCII and .dbt for dBase). EXPECT lets the comparison go on even
    // when the count is wrong.
    EXPECT_EQ(written.size(), 11) << written.join(' ').toStdString();
    for (const QString& name : written) {
        SCOPED_TRACE(name.toStdString());
        // Only the written bytes go through stable(); the references were stored already
        // stabilized, when they were written anew.
        const QByteArray got = stable(name, folder, readAll(QDir(folder).filePath(name)));
        const QByteArray want = readAll(reference.filePath(name));
        // The size check gives a readable difference; the byte check then names the reference
        // without printing binary content.
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want) << "differs from " << reference.filePath(name).toStdString();
    }
}

} // namespace

// Runs the program's export on the awkward result and compares the files it writes with the
// references.
class ReferenceExport : public ResultsDb {
protected:
    // The substitutions go in before the base SetUp, which builds the window, so the HTML column
    // widths follow the metric twins.
    void SetUp() override {
        // The program's start-up puts metric twins in place of the design
        // fonts before it makes its window; the HTML column widths follow them.
        for (const auto& [font, twin] : fontTwins)
            QFont::insertSubstitution(QLatin1String(font), QLatin1String(twin));
        ResultsDb::SetUp();
        // When the base fixture skipped or failed, no query is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        connectDirect();
        ASSERT_TRUE(execute(QString::fromUtf8(awkwardSelect)))
            << errorsShown().join(' ').toStdString();
    }
    // The substitutions are removed before the base fixture is torn down.
    void TearDown() override {
        for (const auto& [font, twin] : fontTwins)
            QFont::removeSubstitutions(QLatin1String(font));
        ResultsDb::TearDown();
    }
    // Picks the export format by the combo's item data, for example "ttASCII". findData gives -1
    // for an unknown value, which clears the selection; the assertion reports that value.
    void choose(const char* value) {
        QComboBox& combo = *ui().cmbTableType;
        combo.setCurrentIndex(combo.findData(QLatin1String(value)));
        ASSERT_GE(combo.currentIndex(), 0) << value;
    }
    // Created and removed with each fixture, so every test writes into an empty folder.
    QTemporaryDir folder;
};

TEST_F(ReferenceExport, EveryFormatWritesTheReferenceBytes) {
    // table marks formats whose export asks one more question, answered here with mrOk.
    struct Case {
        const char* format;
        const char* file;
        bool table;
    };
    const Case cases[] = {
        {"ttASCII", "ascii.txt", true},       {"ttDBase", "dbase.dbf", true},
        {"ttFoxPro", "foxpro/fox.dbf", true}, {"ttParadox", "paradox.db", true},
        {"ttScript", "script.sql", false},    {"ttHTML", "pagina.html", false},
        {"ttExcel", "planilha.xls", false},
    };
    // Lives for the whole loop, so every export finds the no-op handler.
    NoOpener opener;
    // Made beforehand, so the FoxPro file's path has its folder.
    QDir(folder.path()).mkpath(QStringLiteral("foxpro"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        choose(c.format);
        const QString path = QDir(folder.path()).filePath(QLatin1String(c.file));
        // The file name and any answer are given before the export runs; afterwards pending() must
        // be 0.
        dlg().choose(path);
        if (c.table)
            dlg().answer(mrOk);
        runCommand([this] { main().btExportClick(); });
        EXPECT_EQ(dlg().pending(), 0);
        EXPECT_TRUE(errorsShown().isEmpty()) << errorsShown().join(' ').toStdString();
    }

    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so only the
    // exact value 1 writes references; writing checks no file count and compares nothing.
    if (qEnvironmentVariableIntValue("VANTELO_WRITE_REFERENCE") != 1) {
        expectReferenceBytes(folder.path());
        return;
    }
    const QDir reference(QStringLiteral(VANTELO_REFERENCE_DIR));
    // The references store the stabilized bytes, so later runs compare stable output with stable
    // output.
    for (const QString& name : filesUnder(folder.path())) {
        const QString refPath = reference.filePath(name);
        // Makes the reference's subfolder, for example foxpro, before the file is opened.
        QDir().mkpath(QFileInfo(refPath).absolutePath());
        QFile f(refPath);
        // Truncate keeps a shorter new file from keeping old bytes at its end.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(stable(name, folder.path(), readAll(QDir(folder.path()).filePath(name))));
    }
}

// The headless exporter writes the same bytes as the program for every
// format, reading the rows forward only; failures leave no file and say why.
class HeadlessExport : public ::testing::Test {
protected:
    // Tests without a configured server are skipped, not failed.
    void SetUp() override {
        const auto server = PgTestServer::fromEnvironment();
        if (!server)
            GTEST_SKIP() << PgTestServer::missingReason().toStdString();
        pg = *server;
        // The alias holds only driver, host, port and database; the user comes from --user and the
        // password from VANTELO_PASSWORD.
        QFile aliases(QDir(config.path()).filePath(QStringLiteral("aliases.ini")));
        ASSERT_TRUE(aliases.open(QIODevice::WriteOnly));
        aliases.write(QStringLiteral("[PGTESTE]\nDRIVER=PostgreSQL\nHOST=%1\nPORT=%2\n"
                                     "DATABASE=%3\n")
                          .arg(pg.host)
                          .arg(pg.port)
                          .arg(pg.database)
                          .toUtf8());
    }

    // code starts at -1 and status tells a normal exit from one ended by a signal.
    struct Run {
        int code = -1;
        QString errors;
        QProcess::ExitStatus status = QProcess::NormalExit;
    };
    // Runs the exporter and waits for it. inChild, when given, runs in the child before the
    // program starts and is used to set limits there.
    Run exportTo(const QStringList& args, const QString& password,
                 const std::function<void()>& inChild = {}) {
        QProcess p;
        if (inChild)
            p.setChildProcessModifier(inChild);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A script's environment: no display, no Qt platform chosen.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("VANTELO_ALIASES"),
                   QDir(config.path()).filePath(QStringLiteral("aliases.ini")));
        // The password goes through the environment, never the argument list.
        env.insert(QStringLiteral("VANTELO_PASSWORD"), password);
        p.setProcessEnvironment(env);
        // Standard input is the null device, so the exporter cannot wait on the terminal for
        // input.
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(exporterProgram(), args);
        p.waitForFinished(120000);
        // Standard error is decoded with the local 8-bit codec; the tests look for messages in it.
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError()), p.exitStatus()};
    }
    // Alias and user only; each test adds the query, format and output.
    QStringList login() const {
        return {QStringLiteral("--alias"), QStringLiteral("PGTESTE"), QStringLiteral("--user"),
                pg.user};
    }

    PgTestServer pg;
    QTemporaryDir config;
    QTemporaryDir folder;
};

TEST_F(HeadlessExport, EveryFormatWritesWhatTheProgramWrites) {
    QDir(folder.path()).mkpath(QStringLiteral("foxpro"));
    QFile sqlFile(QDir(config.path()).filePath(QStringLiteral("consulta.sql")));
    ASSERT_TRUE(sqlFile.open(QIODevice::WriteOnly));
    // The statement is written as its raw UTF-8 bytes, the same text the command-line cases pass.
    sqlFile.write(awkwardSelect);
    sqlFile.close();
    const std::pair<const char*, const char*> cases[] = {
        {"ascii", "ascii.txt"},    {"dbase", "dbase.dbf"},   {"foxpro", "foxpro/fox.dbf"},
        {"paradox", "paradox.db"}, {"script", "script.sql"}, {"html", "pagina.html"},
        {"excel", "planilha.xls"}};
    // Flipped before each use, so the first case reads the file: ascii, foxpro, script and excel
    // use --sql, and dbase, paradox and html use --query.
    bool fromFile = false;
    for (const auto& [format, file] : cases) {
        SCOPED_TRACE(format);
        // The statement from a file and from the command line alike.
        fromFile = !fromFile;
        const Run run = exportTo(
            login() + QStringList{fromFile ? QStringLiteral("--sql") : QStringLiteral("--query"),
                                  fromFile ? sqlFile.fileName() : QString::fromUtf8(awkwardSelect),
                                  QStringLiteral("--format"), QLatin1String(format),
                                  QStringLiteral("--out"),
                                  QDir(folder.path()).filePath(QLatin1String(file))},
            pg.password);
        EXPECT_EQ(run.code, 0) << run.errors.toStdString();
    }
    // The same references as the program's test, so both paths must write the same bytes.
    expectReferenceBytes(folder.path());
}

// The exporter links no widget library: it runs where no Qt Widgets exists.
TEST_F(HeadlessExport, LinksNoWidgets) {
    // ldd lists the shared libraries the exporter loads.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {exporterProgram()});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    // Requiring the GUI library first keeps an empty or failed ldd output from passing the widgets
    // check.
    EXPECT_TRUE(libraries.contains(QLatin1String("libQt6Gui"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QLatin1String("libQt6Widgets"))) << libraries.toStdString();
}

TEST_F(HeadlessExport, FailuresExitWithTheirMessageAndLeaveNoFile) {
    // Script format is used for the error cases that follow; out is the one file none of them may
    // leave behind.
    const QString out = QDir(folder.path()).filePath(QStringLiteral("saida.sql"));
    const QStringList rest = {QStringLiteral("--format"), QStringLiteral("script"),
                              QStringLiteral("--out"), out};
    // The server's error, after some rows were written: nothing stays.
    Run run = exportTo(
        login() +
            QStringList{QStringLiteral("--query"), QStringLiteral("select 10 / (3000 - g) from "
                                                                  "generate_series(1, 5000) g")} +
            rest,
        pg.password);
    // Rows 1 to 2999 come before 10 / 0 at g = 3000, so the failure comes after some rows were
    // written; the exit status is 1 and not even part of a file stays.
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.errors.contains(QLatin1String("division by zero"))) << run.errors.toStdString();
    EXPECT_EQ(filesUnder(folder.path()), QStringList());

    run = exportTo(login() + QStringList{QStringLiteral("--query"), QStringLiteral("select 1")} +
                       rest,
                   QStringLiteral("senha errada"));
    EXPECT_EQ(run.code, 1);
    // The message must speak of the password without repeating the one given.
    EXPECT_FALSE(run.errors.contains(QLatin1String("senha errada")));
    EXPECT_TRUE(run.errors.contains(QLatin1String("password"))) << run.errors.toStdString();
    EXPECT_EQ(filesUnder(folder.path()), QStringList());

    // Usage errors: status 2 and the usage text.
    for (const QStringList& args :
         {QStringList{QStringLiteral("--query"), QStringLiteral("select 1")} + rest, login() + rest,
          login() + QStringList{QStringLiteral("--query"), QStringLiteral("select 1"),
                                QStringLiteral("--format"), QStringLiteral("ods"),
                                QStringLiteral("--out"), out},
          login() +
              QStringList{QStringLiteral("--query"), QStringLiteral("select 1"),
                          QStringLiteral("--senha"), QStringLiteral("x")} +
              rest}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        run = exportTo(args, pg.password);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.errors.contains(QLatin1String("Uso: vantelo-export")));
    }
    // None of the usage errors created the output.
    EXPECT_EQ(filesUnder(folder.path()), QStringList());

    // An empty result still writes the header.
    run = exportTo(
        login() +
            QStringList{QStringLiteral("--query"), QStringLiteral("select 1 as um where false")} +
            rest,
        pg.password);
    EXPECT_EQ(run.code, 0) << run.errors.toStdString();
    // The script header is the quoted column name and CRLF, with no row after it.
    EXPECT_EQ(readAll(out), QByteArray("\"um\"\r\n"));
}

TEST_F(HeadlessExport, AFolderAsTheOutputIsRefusedForEveryFormat) {
    const QString out = QDir(folder.path()).filePath(QStringLiteral("pasta"));
    // filesUnder lists files only, so this folder does not count against the empty-folder checks.
    ASSERT_TRUE(QDir().mkpath(out));
    for (const char* format : {"ascii", "dbase", "foxpro", "paradox", "excel", "html", "script"}) {
        SCOPED_TRACE(format);
        const Run run = exportTo(
            login() + QStringList{QStringLiteral("--query"), QStringLiteral("select 1 as um"),
                                  QStringLiteral("--format"), QLatin1String(format),
                                  QStringLiteral("--out"), out},
            pg.password);
        EXPECT_EQ(run.code, 1);
        // The whole standard error is compared, so the message must be exactly one line.
        EXPECT_EQ(run.errors, QStringLiteral("vantelo-export: Cannot create file \"%1\". It is a "
                                             "folder.\n")
                                  .arg(out));
        // Checked for each format, so no format leaves a file beside the folder.
        EXPECT_EQ(filesUnder(folder.path()), QStringList());
    }
}

TEST_F(HeadlessExport, AFileSizeLimitFailsTheExportInsteadOfEndingIt) {
    const QString out = QDir(folder.path()).filePath(QStringLiteral("saida.sql"));
    // The limit as `ulimit -f 2` sets it, with the signal's default action.
    const Run run =
        exportTo(login() + QStringList{QStringLiteral("--query"),
                                       QStringLiteral("select repeat('x', 100)::varchar(100) from "
                                                      "generate_series(1, 100)"),
                                       QStringLiteral("--format"), QStringLiteral("script"),
                                       QStringLiteral("--out"), out},
                 pg.password, [] {
                     // Soft and hard limits of 2048 bytes; 100 rows of 100 x characters pass that.
                     const rlimit tight{2048, 2048};
                     setrlimit(RLIMIT_FSIZE, &tight);
                     // With the default action, an unhandled SIGXFSZ would end the process, which
                     // the status check would see.
                     std::signal(SIGXFSZ, SIG_DFL);
                 });
    // The exporter must meet the limit as a write error and exit with status 1.
    EXPECT_EQ(run.status, QProcess::NormalExit); // not ended by SIGXFSZ
    EXPECT_EQ(run.code, 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.startsWith(
        QStringLiteral("vantelo-export: Cannot write file \"%1\". ").arg(out)))
        << run.errors.toStdString();
    EXPECT_EQ(filesUnder(folder.path()), QStringList());
}

// Every 500th row sleeps 0.05 s, so the 100000 rows take at least 200 × 0.05 = 10 s.
TEST_F(HeadlessExport, AnInterruptedExportLeavesNoTemporaryFile) {
    // Rows come slowly, so the export is under way when the signal comes.
    const QString slow = QStringLiteral(
        "select g, repeat('x', 30) as t, (case when g % 500 = 0 then pg_sleep(0.05) end)::text "
        "as s from generate_series(1, 100000) g");
    // The formats alternate between SIGTERM and SIGINT.
    const std::pair<const char*, int> cases[] = {
        {"html", SIGTERM}, {"dbase", SIGINT}, {"excel", SIGTERM}, {"paradox", SIGINT}};
    for (const auto& [format, signal] : cases) {
        SCOPED_TRACE(format);
        // Started by hand, not through exportTo, since exportTo waits for the end.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A script's environment: no display, no Qt platform chosen.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("VANTELO_ALIASES"),
                   QDir(config.path()).filePath(QStringLiteral("aliases.ini")));
        env.insert(QStringLiteral("VANTELO_PASSWORD"), pg.password);
        p.setProcessEnvironment(env);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(exporterProgram(),
                login() + QStringList{QStringLiteral("--query"), slow, QStringLiteral("--format"),
                                      QLatin1String(format), QStringLiteral("--out"),
                                      QDir(folder.path()).filePath(QStringLiteral("saida"))});
        ASSERT_TRUE(p.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        // Polls in 10 ms steps until a file, the output or a temporary one, appears, the process
        // ends, or 60 s pass.
        while (filesUnder(folder.path()).isEmpty() && p.state() == QProcess::Running &&
               clock.elapsed() < 60000)
            p.waitForFinished(10);
        ASSERT_FALSE(filesUnder(folder.path()).isEmpty());
        // Waits 300 ms more so rows are being written when the signal comes.
        p.waitForFinished(300); // well under way
        ASSERT_EQ(p.state(), QProcess::Running) << "the export ended before it was interrupted";
        ::kill(pid_t(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(30000));
        // The exporter removes its files and must still end by the signal, not with an exit
        // status.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit); // it still ends as the signal says
        // Hidden files are listed too, so no temporary file may remain.
        EXPECT_EQ(filesUnder(folder.path()), QStringList());
    }
}

TEST_F(HeadlessExport, AReplacedFileKeepsItsModeAndOwnerAndANewFileTakesTheUmasks) {
    // The user bits are removed; when the test owns the file they repeat the owner's bits.
    const auto modeOf = [](const QString& file) {
        return QFile::permissions(file) &
               ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser); // the owner's bits say it
    };
    // 0600 as Qt flags, the mode given to the files before they are exported again.
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // The 300-character memo field makes the dBase export write its companion file.
    const QString query =
        QStringLiteral("select g, repeat('m', 300) as memo from generate_series(1, 3) g");
    struct Case {
        const char* format;
        // Every file named here is checked for mode and owner.
        QStringList files; // the file named, then its companion
    };
    const Case cases[] = {{"dbase", {QStringLiteral("tabela.dbf"), QStringLiteral("tabela.dbt")}},
                          {"ascii", {QStringLiteral("tabela.txt"), QStringLiteral("tabela.sch")}},
                          {"html", {QStringLiteral("pagina.html")}}};
    // umask has no read-only call, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QFile::Permissions fresh;
    // fresh is 0666 without the umask bits; with umask 022 that is 0644: owner read and write,
    // group and others read.
    for (const auto& [bit, flag] : {std::pair{0400, QFile::ReadOwner},
                                    {0200, QFile::WriteOwner},
                                    {0040, QFile::ReadGroup},
                                    {0020, QFile::WriteGroup},
                                    {0004, QFile::ReadOther},
                                    {0002, QFile::WriteOther}})
        if ((0666 & ~mask) & bit)
            fresh |= flag;
    // The first run creates the files and must give them the fresh mode; the second replaces them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const QDir dir(folder.path());
        const QStringList args =
            login() + QStringList{QStringLiteral("--query"),  query,
                                  QStringLiteral("--format"), QLatin1String(c.format),
                                  QStringLiteral("--out"),    dir.filePath(c.files[0])};
        Run run = exportTo(args, pg.password);
        ASSERT_EQ(run.code, 0) << run.errors.toStdString();
        for (const QString& f : c.files)
            EXPECT_EQ(modeOf(dir.filePath(f)), fresh) << f.toStdString();
        // Another owner too, where this process may give files away.
        const bool giving = ::geteuid() == 0;
        for (const QString& f : c.files) {
            ASSERT_TRUE(QFile::setPermissions(dir.filePath(f), ownerOnly));
            if (giving) {
                ASSERT_EQ(::chown(QFile::encodeName(dir.filePath(f)).constData(), 65534, 65534), 0);
            }
        }
        // The same export again over the files changed above.
        run = exportTo(args, pg.password);
        ASSERT_EQ(run.code, 0) << run.errors.toStdString();
        for (const QString& f : c.files) {
            // The replaced files keep 0600 instead of taking the umask.
            EXPECT_EQ(modeOf(dir.filePath(f)), ownerOnly) << f.toStdString();
            if (giving) {
                EXPECT_EQ(QFileInfo(dir.filePath(f)).ownerId(), 65534u) << f.toStdString();
                EXPECT_EQ(QFileInfo(dir.filePath(f)).groupId(), 65534u) << f.toStdString();
            }
        }
    }
}

// PostgreSQL folds the unquoted name to lower case, so both names must end up as the same role.
TEST_F(HeadlessExport, AnUpperCaseUserNameReachesTheRoleAsPostgreSqlFoldsIt) {
    const QString out = QDir(folder.path()).filePath(QStringLiteral("quem.sql"));
    for (const QString& user : {pg.user, pg.user.toUpper()}) {
        SCOPED_TRACE(user.toStdString());
        const Run run = exportTo(
            {QStringLiteral("--alias"), QStringLiteral("PGTESTE"), QStringLiteral("--user"), user,
             QStringLiteral("--query"), QStringLiteral("select current_user::varchar(30) as quem"),
             QStringLiteral("--format"), QStringLiteral("script"), QStringLiteral("--out"), out},
            pg.password);
        ASSERT_EQ(run.code, 0) << run.errors.toStdString();
        // current_user must be pg.user as given; the script is the quoted header, CRLF, then the
        // quoted name and CRLF.
        EXPECT_EQ(readAll(out), QByteArray("\"quem\"\r\n\"") + pg.user.toUtf8() + "\"\r\n");
    }
}

#include "referenceexport_db.moc"
