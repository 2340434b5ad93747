#pragma once

// What the CSV and XLSX export tests share: an awkward PostgreSQL result,
// F12 on the main window, psql's own CSV of a query, the headless exporter
// and Debian's python3 reading files back.
#include "resultsfixture.h"

#include "results/exportprogress.h"
#include "support/filereaders.h"
#include "support/programs.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <sqlite3.h>

// Ten rows: NULL and '' apart, quotes and commas, line breaks at position 0
// (LF and CR LF), accents, an emoji, blanks around, texts of 100,000 and
// 40,000 characters, numeric(38,10) a double cannot hold, timestamps with
// microseconds (one before 1900), bytea (empty too), floats with NaN and
// infinity, a bigint just past 2^53, timestamptz, time, a boolean and money
// (in the server's regional form).
inline QString awkwardSelect(const QString& ativo = QStringLiteral("ativo")) {
    return QStringLiteral(
               "select id, texto, valor, quando, dia, %1, bytes, f, grande, tz, hora, preco from ("
               "select g as id, "
               "case g when 1 then null when 2 then '' when 3 then 'aspas \"duplas\", vírgula' "
               "when 4 then E'\\nLF no início\\rCR só' when 5 then E'\\r\\nCR LF no início' "
               "when 6 then 'ação, pão, € ñ' when 7 then 'emoji 😀 fim' when 8 then '  brancos  ' "
               "when 9 then repeat('çx', 50000) when 10 then repeat('y', 40000) end as texto, "
               "(case g when 1 then 1234567890123456789012345678.0123456789 when 2 then 1.5 "
               "when 3 then null when 4 then -0.0000000001 else g * 1.25 end)::numeric(38,10) "
               "as valor, "
               "case g when 5 then null when 6 then timestamp '1899-12-31 23:59:59.999999' "
               "when 8 then timestamp '1950-06-01 12:00:00 BC' "
               "else timestamp '2024-02-28 13:45:56.123456' + g * interval '1 day' end as quando, "
               "case g when 7 then null when 8 then date '2024-01-15 BC' "
               "else date '2024-01-30' + g end as dia, "
               "case g % 3 when 0 then true when 1 then false end as ativo, "
               "case g when 1 then '\\x00ff10'::bytea when 2 then ''::bytea when 3 then null "
               "else convert_to('é' || g, 'UTF8') end as bytes, "
               "(case g when 1 then '0.1' when 2 then '1e300' when 3 then 'NaN' "
               "when 4 then '-Infinity' else (g / 3.0)::text end)::float8 as f, "
               "(case g when 1 then 9007199254740993 when 2 then -9007199254740992 else g end)"
               "::bigint as grande, "
               "timestamptz '2024-06-01 12:00:00+00' + g * interval '1 hour' as tz, "
               "time '13:14:15.5' + g * interval '1 minute' as hora, "
               "(case g when 1 then 92233720368547758.07 when 2 then -1234567.5 when 3 then null "
               "else g * 1.1 end)::money as preco "
               "from generate_series(1, 10) g) q order by id")
        .arg(ativo);
}

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

// Where two byte strings first differ, for a readable failure of long files.
inline QString firstDifference(const QByteArray& a, const QByteArray& b) {
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return QStringLiteral("equal");
    return QStringLiteral("sizes %1 and %2, first difference at %3: [%4] vs [%5]")
        .arg(a.size())
        .arg(b.size())
        .arg(i)
        .arg(QString::fromUtf8(a.mid(qMax<qsizetype>(0, i - 20), 60)),
             QString::fromUtf8(b.mid(qMax<qsizetype>(0, i - 20), 60)));
}

// Runs Debian's python3 on a script with arguments; its standard output as
// JSON, or a failure with its standard error.
inline QJsonDocument python(const char* script, const QStringList& args) {
    const ProgramRun run =
        runProgram(QStringLiteral("/usr/bin/python3"),
                   QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    EXPECT_TRUE(run.started && run.exitCode == 0) << run.err.toStdString();
    return QJsonDocument::fromJson(run.out);
}

class FormatExport : public ResultsDb {
protected:
    void SetUp() override {
        ResultsDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        connectDirect();
    }
    void TearDown() override {
        ExportProgress::setSliceMs(50);
        ResultsDb::TearDown();
    }
    QString out(const QString& name) const { return QDir(folder.path()).filePath(name); }
    void exec(const QString& sql) {
        EXPECT_TRUE(execute(sql)) << errorsShown().join(' ').toStdString();
    }
    // F12 with the format chosen in the combo, its dialog answered with path.
    QByteArray exportAs(const char* value, const QString& path) {
        QComboBox& combo = *ui().cmbTableType;
        combo.setCurrentIndex(combo.findData(QLatin1String(value)));
        EXPECT_GE(combo.currentIndex(), 0) << value;
        dlg().choose(path);
        EXPECT_FALSE(runCommand([this] { main().btExportClick(); }))
            << "a grid export ends with the silent abort";
        EXPECT_EQ(dlg().pending(), 0);
        return fileBytes(path);
    }

    // psql's own "\copy (sql) to file csv header".
    QByteArray psqlCopy(const QString& sql) {
        const QString path = out(QStringLiteral("psql-%1.csv").arg(++psqlRuns));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), pg.password);
        env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
        const ProgramRun run =
            runProgram(QStringLiteral("psql"),
                       {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                        QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), pg.host,
                        QStringLiteral("-p"), QString::number(pg.port), QStringLiteral("-U"),
                        pg.user, QStringLiteral("-d"), pg.database, QStringLiteral("-c"),
                        QStringLiteral("\\copy (%1) to '%2' csv header").arg(sql, path)},
                       120000, env);
        EXPECT_TRUE(run.started && run.exitCode == 0) << run.err.toStdString();
        return fileBytes(path);
    }

    struct ExporterRun {
        int code = -1;
        QString errors;
    };
    // vantelo-export on an alias of the ini text (PGTESTE: the test server).
    ExporterRun exporter(const QString& alias, const QString& sql, const char* format,
                         const QString& path, const QString& aliases = {},
                         const QStringList& more = {}) {
        QFile ini(QDir(config.path()).filePath(QStringLiteral("aliases.ini")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write((QStringLiteral("[PGTESTE]\nDRIVER=PostgreSQL\nHOST=%1\nPORT=%2\nDATABASE=%3\n")
                       .arg(pg.host)
                       .arg(pg.port)
                       .arg(pg.database) +
                   aliases)
                      .toUtf8());
        ini.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTELO_ALIASES"), ini.fileName());
        env.insert(QStringLiteral("VANTELO_PASSWORD"), pg.password);
        const ProgramRun run = runProgram(
            exporterProgram(),
            QStringList{QStringLiteral("--alias"), alias, QStringLiteral("--user"), pg.user,
                        QStringLiteral("--query"), sql, QStringLiteral("--format"),
                        QLatin1String(format), QStringLiteral("--out"), path} +
                more,
            120000, env);
        return {run.exitCode, QString::fromLocal8Bit(run.err)};
    }

    // A SQLite file with one table of awkward values; the alias LITE reads it.
    QString sqliteAlias() {
        const QString path = out(QStringLiteral("dados.sqlite"));
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        const char* sql =
            "create table t (id integer, nome varchar(20), valor numeric(10,2), ativo boolean, "
            "dia date, b blob, longo text);"
            "insert into t values (1, null, 1.5, 1, '2024-03-01', x'00ff', null);"
            "insert into t values (2, '', 12345678.25, 0, null, x'', 'curto');"
            "insert into t values (3, 'a,\"b\"', null, null, '1999-12-31', null, null);"
            "insert into t values (4, char(10) || 'linha', -0.5, 1, '2000-02-29', x'41', "
            "                      printf('%.40000c', 'z'));";
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
        sqlite3_free(error);
        sqlite3_close(db);
        return QStringLiteral("[LITE]\nDRIVER=SQLITE\nPATH=%1\n").arg(path);
    }

    QTemporaryDir folder;
    QTemporaryDir config;
    int psqlRuns = 0;
};
