/*
 * Runs outside programs to read the files the program exports. runProgram is the shared launcher:
 * readDbf feeds an embedded Python script to /usr/bin/python3 and parses its JSON, and
 * libreOfficeCsv converts a file with soffice in a temporary folder and passes the CSV text to
 * parseCsv. Each reader returns an empty result on failure and, when asked, a reason.
 */
#include "support/filereaders.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Waits up to 30 s for the start and then up to timeoutMs for the end, reading both channels
// afterwards. If the start fails, out, err and exitCode keep their defaults. A crash reports
// exitCode -1.
ProgramRun runProgram(const QString& program, const QStringList& arguments, int timeoutMs,
                      const QProcessEnvironment& env) {
    ProgramRun run;
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, arguments);
    run.started = p.waitForStarted(30000);
    if (!run.started)
        return run;
    p.waitForFinished(timeoutMs);
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return run;
}

namespace {

// Debian's own interpreter: the python3 first on the PATH may lack python3-dbf.
const char* dbfScript = R"(
import sys, json, datetime, dbf
t = dbf.Table(sys.argv[1])
t.open()
out = {"version": t._meta.header.version, "codepage": str(t.codepage), "fields": [], "rows": []}
for name in t.field_names:
    info = t.field_info(name)
    out["fields"].append([name, chr(info[0]), info[1], info[2]])
def value(v):
    if isinstance(v, (datetime.date, datetime.datetime)):
        return v.isoformat()
    if isinstance(v, bool) or v is None or isinstance(v, str):
        return v
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        return repr(v)
    return str(v)
for record in t:
    out["rows"].append([value(v) for v in record])
t.close()
print(json.dumps(out))
)";

} // namespace

// The script arrives through -c, and the table path becomes its sys.argv[1]. Dates come back as
// ISO text, and integers and floats as text from str and repr. Booleans, None and strings come
// back unchanged. A failed start or a nonzero exit gives an empty object.
QJsonObject readDbf(const QString& path, QString* error) {
    const ProgramRun run = runProgram(QStringLiteral("/usr/bin/python3"),
                                      {QStringLiteral("-c"), QString::fromLatin1(dbfScript), path});
    if (!run.started || run.exitCode != 0) {
        if (error)
            *error =
                run.started ? QString::fromUtf8(run.err) : QStringLiteral("no /usr/bin/python3");
        return {};
    }
    // Output that is not a JSON object also yields an empty object, and error is left alone.
    return QJsonDocument::fromJson(run.out).object();
}

QList<QStringList> libreOfficeCsv(const QString& path, const QString& inFilter, QString* error) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        if (error)
            *error = QStringLiteral("soffice is not installed");
        return {};
    }
    QTemporaryDir work;
    // A profile of its own, so runs side by side do not share one.
    const QStringList args = {QStringLiteral("-env:UserInstallation=file://") +
                                  work.filePath(QStringLiteral("profile")),
                              QStringLiteral("--headless"),
                              QStringLiteral("--convert-to"),
                              QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                              QStringLiteral("--infilter=") + inFilter,
                              QStringLiteral("--outdir"),
                              work.path(),
                              path};
    // LibreOffice reads a text format (SYLK) in the code page of its locale;
    // a Latin-1 locale gives the Windows ANSI code page, as on the desktops
    // the files are written for.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.ISO-8859-1"));
    const ProgramRun run = runProgram(soffice, args, 120000, env);
    // For /data/report.v2.slk this is report.v2.csv, since completeBaseName drops only the last
    // suffix.
    const QString csv =
        QDir(work.path()).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".csv"));
    QFile file(csv);
    // Success is judged by the CSV being there, not by the exit code. The folder and its profile
    // are removed when work is destroyed.
    if (!run.started || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("soffice failed: ") + QString::fromUtf8(run.err + run.out);
        return {};
    }
    return parseCsv(QString::fromUtf8(file.readAll()));
}

// quoted tells whether a double quote opened the current cell. any tells whether the line has
// content, so text without a final line end still gives its last row. For a,"b""c" then CR LF, the
// result is one row holding a and b"c. Empty text gives no rows, and x then LF gives one row with
// no trailing empty one.
QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            row << cell;
            cell.clear();
            any = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A CR LF pair counts as one line end, and a lone CR or LF also ends a row.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    // Text ending in a comma keeps its empty last cell, so a, gives a and an empty string.
    if (any || !cell.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}
