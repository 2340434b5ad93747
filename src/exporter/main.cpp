// vantelo-export: runs one query on an alias and writes its result in one of
// the program's export formats, with the program's own writers, for scripts.
// Rows are read forward only and dropped once written, so the memory stays
// flat whatever the number of rows.
#include "engine/database.h"
#include "engine/query.h"
#include "export/columnlayout.h"
#include "export/designfonts.h"
#include "export/exportformats.h"
#include "export/exportrun.h"
#include "export/filereplacement.h"
#include "platform/errors.h"
#include "platform/processsignals.h"
#include "platform/terminal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <optional>

namespace {

// Exit status 1 is for any failure once the command line is accepted, 2 for a bad command line;
// help, version and a finished export return 0.
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

// The last format name is taken off the list so the text reads as a series ending in "ou": for
// csv, xlsx and json, %1 is "csv, xlsx" and %2 is "json".
QString usage() {
    QStringList names;
    for (const ExportFormat& f : ExportFormats::all())
        names << f.name;
    const QString last = names.takeLast();
    return QStringLiteral(
               "Uso: vantelo-export --alias ALIAS [--server SERVIDOR] [--user USUARIO]\n"
               "                    (--sql ARQUIVO | --query TEXTO) --format FORMATO --out "
               "ARQUIVO\n"
               "                    [--bom]\n"
               "\n"
               "FORMATO: %1 ou %2.\n"
               "A senha vem da variável de ambiente VANTELO_PASSWORD; sem ela, é pedida no\n"
               "terminal. Os registros são lidos numa transação desfeita ao fim.\n"
               "\n"
               "  --bom       começa o CSV com a marca de ordem de bytes (BOM) do UTF-8,\n"
               "              para o Excel ler os acentos\n"
               "  --help      mostra esta ajuda e sai\n"
               "  --version   mostra a versão e sai\n")
        .arg(names.join(QLatin1String(", ")), last);
}

struct UsageError {
    QString message;
};

struct Options {
    QString alias, server, user, sqlFile, query, format, out;
    bool byteOrderMark = false;
};

// Starts at 1 to skip the program's own name. Each option takes "--name=value" or "--name value",
// and a repeated option keeps its last value. The next argument is taken as the value even when it
// starts with "--", so "--out --alias" sets the output file to "--alias".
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
        // "--bom" takes no value, so "--bom=yes" is not caught here and is reported below as an
        // unknown option.
        if (name == u"--bom" && !value) {
            o.byteOrderMark = true;
            continue;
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
    // Exactly one of the two must be given: equal emptiness means both or neither. An empty
    // "--query=" counts as not given.
    if (o.sqlFile.isEmpty() == o.query.isEmpty())
        throw UsageError{QStringLiteral("Informe o comando SQL com --sql ou com --query.")};
    if (o.format.isEmpty())
        throw UsageError{QStringLiteral("Falta o formato (--format).")};
    if (o.out.isEmpty())
        throw UsageError{QStringLiteral("Falta o arquivo de saída (--out).")};
    return o;
}

const ExportFormat& formatNamed(const QString& name) {
    if (const ExportFormat* f = ExportFormats::byName(name))
        return *f;
    throw UsageError{QStringLiteral("Formato desconhecido: %1").arg(name)};
}

// Asked on the terminal without echo; nothing when no terminal is there.
QString readPassword() {
    // A set but empty variable gives an empty password without asking.
    if (qEnvironmentVariableIsSet("VANTELO_PASSWORD"))
        return qEnvironmentVariable("VANTELO_PASSWORD");
    if (!Terminal::inputIsTerminal())
        return {};
    std::fputs("Senha: ", stderr);
    std::fflush(stderr);
    const std::optional<QString> line = Terminal::readHiddenLine();
    std::fputs("\n", stderr);
    return line.value_or(QString());
}

// Rows written and rows per second on standard error, when it is a terminal.
class Progress {
public:
    // The clock starts when the object is made, which in run() is before the query opens, so the
    // rate counts the time the server took to open the result too.
    Progress() : m_shown(Terminal::errorIsTerminal()) { m_clock.start(); }

    void tick(qint64 rows) {
        m_rows = rows;
        // At most one redraw every 250 ms; since m_last starts at 0, nothing is shown before the
        // first 250 ms, and done() draws the final count whatever the timing.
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
        // At least 1 ms keeps the division finite; 5000 records after 2000 ms show as 2500
        // registros/s.
        const double seconds = std::max(m_clock.elapsed(), qint64(1)) / 1000.0;
        // The carriage return redraws the same line, and the trailing spaces cover what is left of
        // a longer earlier line.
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
    // parse() leaves only one of the two set, so a non-empty query is the whole command.
    if (!o.query.isEmpty())
        return o.query;
    QFile f(o.sqlFile);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                           .arg(QDir::toNativeSeparators(o.sqlFile), f.errorString()));
    return QString::fromUtf8(f.readAll());
}

int run(const QStringList& args) {
    Options o;
    const ExportFormat* format = nullptr;
    try {
        // Help and version count only as the sole argument; mixed with other options they are
        // unknown options.
        if (args.size() == 2 && (args[1] == u"--help" || args[1] == u"-h")) {
            std::fputs(usage().toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (args.size() == 2 && args[1] == u"--version") {
            std::fputs("vantelo-export " VANTELO_VERSION "\n", stdout);
            return 0;
        }
        o = parse(args);
        format = &formatNamed(o.format);
        // The check needs the chosen format, so it runs after formatNamed() and still counts as a
        // usage error with exit status 2.
        if (o.byteOrderMark && !format->file.byteOrderMarkOption)
            throw UsageError{QStringLiteral("--bom vale só para o formato csv.")};
    } catch (const UsageError& e) {
        std::fprintf(stderr, "vantelo-export: %s\n\n%s", e.message.toLocal8Bit().constData(),
                     usage().toLocal8Bit().constData());
        return exitUsage;
    }
    try {
        // The table formats would add their extension to the folder's name.
        if (QFileInfo(o.out).isDir())
            throw AppError(FileReplacement::cannotCreate(o.out, QStringLiteral("It is a folder.")));
        const QString sql = readSql(o);
        Database db;
        db.setDatabaseName(QStringLiteral("Exportacao"));
        const QString password = readPassword();
        db.setLogin(o.server.isEmpty()
                        ? LoginParams::forAlias(o.alias, o.user, password)
                        : LoginParams::forServer(o.alias, o.server, o.user, password));
        // One snapshot for the whole export, whatever the format reads.
        db.setTransIsolation(tiRepeatableRead);
        db.Open();
        db.StartTransaction();
        Query query;
        query.setDatabase(&db);
        query.setSQL(sql);
        query.setUniDirectional(true);
        // Made before Open(); see Progress for what that does to the rate.
        Progress progress;
        query.Open();
        // The columns as the program's grid lays them out for a freshly
        // opened result.
        GridExportLayout layout = defaultGridLayout(query, mainWindowFont());
        layout.look.fileName = QDir::toNativeSeparators(o.out);
        // A copy, so adding the byte order mark changes only this run's format and not the entry
        // ExportFormats holds.
        ExportFormat chosen = *format;
        if (o.byteOrderMark)
            chosen.options.add(esoUtf8ByteOrderMark);
        // The callback gets the number of records written so far, which tick() keeps and shows
        // when its interval allows.
        const ExportOutcome outcome = exportQuery(
            query, chosen, o.out, layout, [&progress](int records) { progress.tick(records); });
        // Finishing the progress line first ends it with a newline, so the warnings start on lines
        // of their own.
        progress.done();
        for (const QString& warning : outcome.warnings)
            std::fprintf(stderr, "vantelo-export: %s\n", warning.toLocal8Bit().constData());
        query.Close();
        // Nothing is committed: the export only reads, and the transaction is undone once the file
        // is written.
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
    // Both handlers are set first, before Qt or the export starts.
    ProcessSignals::removeFilesOnInterrupt(); // no hidden temporary file outlives Ctrl+C
    // No window is ever shown; the fonts only measure the columns, which
    // needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notes (a missing runtime folder, fonts) are no business of a
    // script; the tool says what went wrong itself.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        // Debug, info and warning messages are dropped; only critical and fatal ones reach
        // standard error.
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
    QGuiApplication app(argc, argv);
    // Runs once the application object exists, which Qt's font handling needs before the columns
    // can be measured.
    installFontTwins();
    // The application's arguments rather than argv, with the options Qt handles itself already
    // taken out.
    return run(app.arguments());
}
