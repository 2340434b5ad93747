// vantelo-export: runs one query on an alias and writes its result in one of
// the program's export formats, with the program's own writers, for scripts.
// Rows are read forward only and dropped once written, so the memory stays
// flat whatever the number of rows.
#include "engine/batchmove.h"
#include "engine/database.h"
#include "engine/filereplacement.h"
#include "engine/localtable.h"
#include "engine/query.h"
#include "platform/errors.h"
#include "platform/gui/designfonts.h"
#include "platform/processsignals.h"
#include "results/exportcommand.h"
#include "results/resultgrid.h"
#include "results/twwexportoptions.h"
#include "widgets/dbnavigator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTableView>

#include <cstdio>
#include <optional>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

const char usage[] =
    "Uso: vantelo-export --alias ALIAS [--server SERVIDOR] [--user USUARIO]\n"
    "                    (--sql ARQUIVO | --query TEXTO) --format FORMATO --out ARQUIVO\n"
    "\n"
    "FORMATO: ascii, dbase, foxpro, paradox, excel, html, script, csv ou xlsx.\n"
    "A senha vem da variável de ambiente VANTELO_PASSWORD; sem ela, é pedida no\n"
    "terminal. Os registros são lidos numa transação desfeita ao fim.\n";

struct UsageError {
    QString message;
};

struct Options {
    QString alias, server, user, sqlFile, query, format, out;
};

struct Format {
    const char* name;
    std::optional<TTableType> table;
    TwwGridExportType grid = wwgetTxt;
};

const Format formats[] = {
    {"ascii", ttASCII},       {"dbase", ttDBase},       {"foxpro", ttFoxPro},
    {"paradox", ttParadox},   {"excel", {}, wwgetSYLK}, {"html", {}, wwgetHTML},
    {"script", {}, wwgetTxt}, {"csv", {}, wwgetCSV},    {"xlsx", {}, wwgetXLSX},
};

Options parse(const QStringList& args) {
    Options o;
    const QList<std::pair<const char*, QString*>> known = {
        {"--alias", &o.alias}, {"--server", &o.server}, {"--user", &o.user}, {"--sql", &o.sqlFile},
        {"--query", &o.query}, {"--format", &o.format}, {"--out", &o.out}};
    for (int i = 1; i < args.size(); ++i) {
        QString name = args[i];
        std::optional<QString> value;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        }
        QString* target = nullptr;
        for (const auto& [n, t] : known)
            if (name == QLatin1String(n))
                target = t;
        if (!target)
            throw UsageError{QStringLiteral("Opção desconhecida: %1").arg(args[i])};
        if (!value) {
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("Falta o valor de %1.").arg(name)};
            value = args[++i];
        }
        *target = *value;
    }
    if (o.alias.isEmpty())
        throw UsageError{QStringLiteral("Falta o alias (--alias).")};
    if (o.sqlFile.isEmpty() == o.query.isEmpty())
        throw UsageError{QStringLiteral("Informe o comando SQL com --sql ou com --query.")};
    if (o.format.isEmpty())
        throw UsageError{QStringLiteral("Falta o formato (--format).")};
    if (o.out.isEmpty())
        throw UsageError{QStringLiteral("Falta o arquivo de saída (--out).")};
    return o;
}

const Format& formatNamed(const QString& name) {
    for (const Format& f : formats)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return f;
    throw UsageError{QStringLiteral("Formato desconhecido: %1").arg(name)};
}

// Asked on the terminal without echo; nothing when no terminal is there.
QString readPassword() {
    if (qEnvironmentVariableIsSet("VANTELO_PASSWORD"))
        return qEnvironmentVariable("VANTELO_PASSWORD");
    if (!isatty(fileno(stdin)))
        return {};
    std::fputs("Senha: ", stderr);
    std::fflush(stderr);
#ifdef Q_OS_WIN
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    SetConsoleMode(in, mode & ~DWORD(ENABLE_ECHO_INPUT));
#else
    termios old{};
    tcgetattr(fileno(stdin), &old);
    termios quiet = old;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(fileno(stdin), TCSANOW, &quiet);
#endif
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, stdin) != nullptr;
#ifdef Q_OS_WIN
    SetConsoleMode(in, mode);
#else
    tcsetattr(fileno(stdin), TCSANOW, &old);
#endif
    std::fputs("\n", stderr);
    QString password = read ? QString::fromLocal8Bit(line) : QString();
    while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    return password;
}

// Rows written and rows per second on standard error, when it is a terminal.
class Progress {
public:
    Progress() : m_shown(isatty(fileno(stderr))) { m_clock.start(); }

    void tick(qint64 rows) {
        m_rows = rows;
        if (!m_shown || m_clock.elapsed() - m_last < 250)
            return;
        m_last = m_clock.elapsed();
        show();
    }
    void done() {
        if (!m_shown)
            return;
        show();
        std::fputs("\n", stderr);
    }

private:
    void show() {
        const double seconds = std::max(m_clock.elapsed(), qint64(1)) / 1000.0;
        std::fprintf(stderr, "\r%lld registros, %.0f registros/s  ", static_cast<long long>(m_rows),
                     double(m_rows) / seconds);
        std::fflush(stderr);
    }

    QElapsedTimer m_clock;
    bool m_shown;
    qint64 m_rows = 0;
    qint64 m_last = 0;
};

QString readSql(const Options& o) {
    if (!o.query.isEmpty())
        return o.query;
    QFile f(o.sqlFile);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                           .arg(QDir::toNativeSeparators(o.sqlFile), f.errorString()));
    return QString::fromUtf8(f.readAll());
}

void exportTable(Query& query, TTableType type, const QString& path, Progress& progress) {
    TTable table;
    const QFileInfo file(path);
    table.setTableType(type);
    table.setDatabaseName(QDir::toNativeSeparators(file.absolutePath()) + QDir::separator());
    table.setTableName(file.fileName());
    TBatchMove move;
    move.setSource(&query);
    move.setDestination(&table);
    move.setMode(batCopy);
    move.setProgress([&progress](int moved) { progress.tick(moved); });
    move.Execute();
}

// Returns the warnings of the writer.
QStringList exportGrid(Query& query, TwwGridExportType type, const QString& path,
                       Progress& progress) {
    // The grid lays the columns out as the program's grid does for a freshly
    // opened result; then it lets go, and the rows stream past it.
    QTableView view;
    view.setFont(mainWindowFont());
    DBNavigator navigator;
    GridExportLayout layout;
    {
        ResultGrid grid(query, view, navigator);
        query.Open();
        TwwExportOptions& options = grid.ExportOptions();
        options.ExportType = type;
        options.FileName = path;
        options.Options = gridExportSaveOptions(type);
        layout = options.layout();
    }
    GridExportFile file(path);
    const QStringList warnings =
        writeGridExport(query, file.device(), type, gridExportSaveOptions(type), layout, -1,
                        [&progress](int records) { progress.tick(records); });
    file.commit();
    return warnings;
}

int run(const QStringList& args) {
    Options o;
    const Format* format = nullptr;
    try {
        if (args.size() == 2 && (args[1] == u"--help" || args[1] == u"-h")) {
            std::fputs(usage, stdout);
            return 0;
        }
        o = parse(args);
        format = &formatNamed(o.format);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "vantelo-export: %s\n\n%s", e.message.toLocal8Bit().constData(),
                     usage);
        return exitUsage;
    }
    try {
        // The table formats would add their extension to the folder's name.
        if (QFileInfo(o.out).isDir())
            throw AppError(FileReplacement::cannotCreate(o.out, QStringLiteral("It is a folder.")));
        const QString sql = readSql(o);
        Database db;
        db.setDatabaseName(QStringLiteral("Exportacao"));
        db.setAliasName(o.alias);
        QStringList params;
        if (!o.server.isEmpty())
            params << QStringLiteral("SERVER NAME=") + o.server;
        params << QStringLiteral("USER NAME=") + o.user
               << QStringLiteral("PASSWORD=") + readPassword();
        db.setParams(params);
        // Formats that read the rows twice see the same rows both times.
        db.setTransIsolation(tiRepeatableRead);
        db.Open();
        db.StartTransaction();
        Query query;
        query.setDatabase(&db);
        query.setSQL(sql);
        query.setUniDirectional(true);
        Progress progress;
        QStringList warnings;
        if (format->table) {
            query.Open();
            exportTable(query, *format->table, o.out, progress);
        } else {
            warnings = exportGrid(query, format->grid, o.out, progress);
        }
        progress.done();
        for (const QString& w : std::as_const(warnings))
            std::fprintf(stderr, "vantelo-export: %s\n", w.toLocal8Bit().constData());
        query.Close();
        db.Rollback();
        db.Close();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantelo-export: %s\n", errorMessage(e).toLocal8Bit().constData());
        return exitFailed;
    }
}

} // namespace

int main(int argc, char** argv) {
    ProcessSignals::ignoreFileSizeLimit();
    ProcessSignals::removeFilesOnInterrupt(); // no hidden temporary file outlives Ctrl+C
    // No window is ever shown: the grid only lays the columns out.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notes (a missing runtime folder, fonts) are no business of a
    // script; the tool says what went wrong itself.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
    QApplication app(argc, argv);
    installFontTwins();
    return run(app.arguments());
}
