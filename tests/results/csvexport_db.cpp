// The CSV export: an awkward PostgreSQL result byte for byte as psql's
// "\copy ... csv header" writes it (booleans apart), read back by Python's
// csv module, the same file from vantelo-export, and a SQLite result.
#include "formatexport.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// Stands in for the desktop's programs: files asked to be opened are recorded.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};

const char* csvRows = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    print(json.dumps(list(csv.reader(f, strict=True))))
)";

// psql's booleans are t and f; ours are written out.
const QString booleansAsWords =
    QStringLiteral("case when ativo then 'true' when not ativo then 'false' end as ativo");

} // namespace

class CsvExport : public FormatExport {
protected:
    OpenedFiles opener;
};

TEST_F(CsvExport, AnAwkwardResultIsWhatPsqlCopyWritesAndPythonReadsItBack) {
    exec(awkwardSelect());
    const QString path = out(QStringLiteral("dados.csv"));
    const QByteArray csv = exportAs("ttCSV", path);

    // Byte for byte, with psql's booleans written out as ours are.
    const QByteArray psql = psqlCopy(awkwardSelect(booleansAsWords));
    EXPECT_TRUE(csv == psql) << firstDifference(csv, psql).toStdString();
    EXPECT_TRUE(csv.startsWith("id,texto,valor,quando,dia,ativo,bytes,f,grande,tz,hora,preco\n"));
    EXPECT_FALSE(csv.contains("\r\n1")) << "lines end in LF";

    // Value by value against psql's own CSV of the very query.
    const QJsonArray ours = python(csvRows, {path}).array();
    QFile raw(out(QStringLiteral("raw.csv")));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(psqlCopy(awkwardSelect()));
    raw.close();
    const QJsonArray theirs = python(csvRows, {raw.fileName()}).array();
    ASSERT_EQ(ours.size(), 11);
    ASSERT_EQ(theirs.size(), 11);
    for (int r = 1; r < 11; ++r) {
        SCOPED_TRACE(r);
        const QJsonArray a = ours[r].toArray(), b = theirs[r].toArray();
        ASSERT_EQ(a.size(), 12);
        for (int c = 0; c < 12; ++c) {
            const QString theirsText = b[c].toString();
            const QString expected = c != 5               ? theirsText
                                     : theirsText == u"t" ? QStringLiteral("true")
                                     : theirsText == u"f" ? QStringLiteral("false")
                                                          : theirsText;
            EXPECT_EQ(a[c].toString(), expected) << "column " << c;
        }
    }
    const auto cell = [&](int row, int column) { return ours[row].toArray()[column].toString(); };
    EXPECT_EQ(cell(9, 1).size(), 100000) << "written whole";
    EXPECT_EQ(cell(7, 1), QStringLiteral("emoji 😀 fim"));
    EXPECT_EQ(cell(4, 1), QStringLiteral("\nLF no início\rCR só"));
    EXPECT_EQ(cell(5, 1), QStringLiteral("\r\nCR LF no início"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("1234567890123456789012345678.0123456789"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("2024-02-29 13:45:56.123456"));
    EXPECT_EQ(cell(1, 6), QStringLiteral("\\x00ff10"));
    EXPECT_EQ(cell(2, 6), QStringLiteral("\\x"));
    // NULL is nothing, the empty string "": the line shows them apart.
    EXPECT_TRUE(csv.contains("\n1,,1234567890123456789012345678.0123456789,"));
    EXPECT_TRUE(csv.contains("\n2,\"\",1.5000000000,"));
    EXPECT_TRUE(csv.contains("\n8,  brancos  ,")) << "blanks around need no quotes";

    const auto asked = dlg().askedOf(QStringLiteral("save"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Exportar como CSV"));
    EXPECT_FALSE(asked[0].file.checkBox.isEmpty());
    EXPECT_FALSE(asked[0].file.checked) << "psql's bytes unless the user asks for the mark";
    const QList<QPair<QString, QString>> filters = {
        {QStringLiteral("CSV"), QStringLiteral("*.csv")},
        {QStringLiteral("Todos os Arquivos"), QStringLiteral("*.*")}};
    EXPECT_EQ(asked[0].file.filters, filters);
    EXPECT_EQ(asked[0].file.defaultExt, "csv");
    EXPECT_EQ(asked[0].file.fileName, "Exporta.csv");
    EXPECT_EQ(opener.opened, QStringList()) << "not opened afterwards";

    // The headless exporter writes the same file.
    const QString headless = out(QStringLiteral("headless.csv"));
    const ExporterRun run = exporter(QStringLiteral("PGTESTE"), awkwardSelect(), "csv", headless);
    EXPECT_EQ(run.code, 0) << run.errors.toStdString();
    const QByteArray fromExporter = fileBytes(headless);
    EXPECT_TRUE(fromExporter == csv) << firstDifference(fromExporter, csv).toStdString();
}

TEST_F(CsvExport, OneColumnAndTitlesAreQuotedAsCopyQuotesThem) {
    // A lone "\." would end COPY's data; a title with a comma is quoted.
    const QString sql = QStringLiteral(
        "select v as \"a,b \"\"c\"\"\" from (values (1, '\\.'), (2, ''), (3, null), (4, 'x')) "
        "t(n, v) order by n");
    exec(sql);
    const QByteArray csv = exportAs("ttCSV", out(QStringLiteral("um.csv")));
    EXPECT_EQ(csv, "\"a,b \"\"c\"\"\"\n\"\\.\"\n\"\"\n\nx\n");
    EXPECT_EQ(csv, psqlCopy(sql));
}

// The byte-order mark, for Excel on Windows: the user's last choice, offered
// again by the next export's dialog; the rest of the file is psql's bytes.
// The dialog starts in the folder of the last export and asks before
// replacing a file.
TEST_F(CsvExport, TheByteOrderMarkIsRememberedAndTheRestStaysPsqlsBytes) {
    // A lone CR needs quotes as much as a line feed does.
    const QString sql = QStringLiteral("select n, v from (values (1, 'acentuação'), "
                                       "(2, 'CR' || chr(13) || 'só')) t(n, v) order by n");
    exec(sql);
    const QByteArray psql = psqlCopy(sql);
    ASSERT_TRUE(psql.contains("\"CR\rsó\""));

    const QString path = out(QStringLiteral("excel.csv"));
    QComboBox& combo = *ui().cmbTableType;
    combo.setCurrentIndex(combo.findData(QStringLiteral("ttCSV")));
    dlg().choose(path, 1, true);
    EXPECT_FALSE(runCommand([this] { main().btExportClick(); }));
    EXPECT_EQ(fileBytes(path), "\xEF\xBB\xBF" + psql);
    const QJsonArray rows = python(R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    print(json.dumps(list(csv.reader(f, strict=True))))
)",
                                   {path})
                                .array();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toArray()[0].toString(), QStringLiteral("n")) << "no mark in the title";
    EXPECT_EQ(rows[2].toArray()[1].toString(), QStringLiteral("CR\rsó"));

    // The next export offers the mark again, in the folder of the last one,
    // and asks before replacing the file; No keeps it as it was.
    dlg().clear();
    dlg().choose(path).answer(mrNo);
    EXPECT_FALSE(runCommand([this] { main().btExportClick(); }));
    const auto asked = dlg().askedOf(QStringLiteral("save"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].file.checked);
    EXPECT_EQ(QDir(asked[0].file.initialDir), QDir(folder.path()));
    EXPECT_EQ(dlg().askedOf(QStringLiteral("messageDlg")).size(), 1);
    EXPECT_EQ(fileBytes(path), "\xEF\xBB\xBF" + psql);

    // Unticked, the file is psql's bytes again.
    dlg().choose(path, 1, false).answer(mrYes);
    EXPECT_FALSE(runCommand([this] { main().btExportClick(); }));
    EXPECT_EQ(fileBytes(path), psql);

    // vantelo-export has the same as an option, for CSV only.
    const QString headless = out(QStringLiteral("headless.csv"));
    ExporterRun run =
        exporter(QStringLiteral("PGTESTE"), sql, "csv", headless, {}, {QStringLiteral("--bom")});
    EXPECT_EQ(run.code, 0) << run.errors.toStdString();
    EXPECT_EQ(fileBytes(headless), "\xEF\xBB\xBF" + psql);
    run = exporter(QStringLiteral("PGTESTE"), sql, "dbase", out(QStringLiteral("t.dbf")), {},
                   {QStringLiteral("--bom")});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.errors.contains(QLatin1String("--bom"))) << run.errors.toStdString();
}

TEST_F(CsvExport, ASqliteResultThroughTheExporter) {
    const QString path = out(QStringLiteral("lite.csv"));
    const ExporterRun run = exporter(QStringLiteral("LITE"),
                                     QStringLiteral("select id, nome, valor, ativo, dia, b "
                                                    "from t order by id"),
                                     "csv", path, sqliteAlias());
    ASSERT_EQ(run.code, 0) << run.errors.toStdString();
    EXPECT_EQ(fileBytes(path), "id,nome,valor,ativo,dia,b\n"
                               "1,,1.5,true,2024-03-01,\\x00ff\n"
                               "2,\"\",12345678.25,false,,\\x\n"
                               "3,\"a,\"\"b\"\"\",,,1999-12-31,\n"
                               "4,\"\nlinha\",-0.5,true,2000-02-29,\\x41\n");
}

#include "csvexport_db.moc"
