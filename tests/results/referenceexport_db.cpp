// Every export format on a mid-size result with awkward values, compared
// byte for byte with files kept in tests/results/reference. The references
// were written by the exporters before any work on their speed; a change in
// any output byte fails here. VANTELO_WRITE_REFERENCE=1 writes them anew
// (only for a deliberate change of output).
#include "resultsfixture.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QUrl>

#ifndef VANTELO_REFERENCE_DIR
#error "VANTELO_REFERENCE_DIR names the folder of the reference files"
#endif

namespace {

// 300 rows: NULLs in every column, empty and accented texts, line breaks
// (also at position 0), trailing blanks, numerics of 12 integer digits,
// timestamps with fractions and dates before 1900.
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
    "case when g % 10 = 0 then null else date '1899-12-20' + g * 97 end as dia "
    "from generate_series(1, 300) g order by g";

// Stands in for the desktop's programs for the files shown afterwards.
class NoOpener : public QObject {
    Q_OBJECT
public:
    NoOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~NoOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
public slots:
    void open(const QUrl&) {}
};

const std::pair<const char*, const char*> fontTwins[] = {{"Courier New", "Liberation Mono"},
                                                         {"MS Sans Serif", "Liberation Sans"},
                                                         {"Arial", "Liberation Sans"}};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

} // namespace

class ReferenceExport : public ResultsDb {
protected:
    void SetUp() override {
        ResultsDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program's start-up puts metric twins in place of the design
        // fonts; the HTML column widths follow them.
        for (const auto& [font, twin] : fontTwins)
            QFont::insertSubstitution(QLatin1String(font), QLatin1String(twin));
        connectDirect();
        ASSERT_TRUE(execute(QString::fromUtf8(awkwardSelect)))
            << errorsShown().join(' ').toStdString();
    }
    void TearDown() override {
        for (const auto& [font, twin] : fontTwins)
            QFont::removeSubstitutions(QLatin1String(font));
        ResultsDb::TearDown();
    }
    void choose(const char* value) {
        QComboBox& combo = *ui().cmbTableType;
        combo.setCurrentIndex(combo.findData(QLatin1String(value)));
        ASSERT_GE(combo.currentIndex(), 0) << value;
    }
    // What varies from run to run: the folder in the HTML title, the dBase
    // date of last update and some bytes of the Paradox header.
    QByteArray stable(const QString& name, QByteArray bytes) const {
        bytes.replace(QDir::toNativeSeparators(folder.path()).toUtf8(), "<DIR>");
        if (name.endsWith(QLatin1String(".dbf")) && bytes.size() > 4)
            bytes.replace(1, 3, "\0\0\0", 3);
        // pxlib leaves memory of its own in some header fields of a Paradox
        // table (the data blocks after the header are compared whole).
        if (name.endsWith(QLatin1String(".db")) && bytes.size() > 2048) {
            for (const auto& [from, to] :
                 {std::pair{48, 56}, std::pair{85, 86}, std::pair{96, 97}, std::pair{136, 172}})
                bytes.replace(from, to - from, QByteArray(to - from, '\0'));
        }
        return bytes;
    }

    QTemporaryDir folder;
};

TEST_F(ReferenceExport, EveryFormatWritesTheReferenceBytes) {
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
    NoOpener opener;
    QDir(folder.path()).mkpath(QStringLiteral("foxpro"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        choose(c.format);
        const QString path = QDir(folder.path()).filePath(QLatin1String(c.file));
        dlg().choose(path);
        if (c.table)
            dlg().answer(mrOk);
        runCommand([this] { main().btExportClick(); });
        EXPECT_EQ(dlg().pending(), 0);
        EXPECT_TRUE(errorsShown().isEmpty()) << errorsShown().join(' ').toStdString();
    }

    const QDir reference(QStringLiteral(VANTELO_REFERENCE_DIR));
    const bool write = qEnvironmentVariableIntValue("VANTELO_WRITE_REFERENCE") == 1;
    QStringList written;
    for (const QString& sub : {QString(), QStringLiteral("foxpro")}) {
        const QDir dir(QDir(folder.path()).filePath(sub));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            written << (sub.isEmpty() ? name : sub + QLatin1Char('/') + name);
    }
    EXPECT_GE(written.size(), 7) << written.join(' ').toStdString();
    for (const QString& name : std::as_const(written)) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray got = stable(name, readAll(QDir(folder.path()).filePath(name)));
        const QString refPath = reference.filePath(name);
        if (write) {
            QDir().mkpath(QFileInfo(refPath).absolutePath());
            QFile f(refPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(got);
            continue;
        }
        const QByteArray want = readAll(refPath);
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want) << "differs from " << refPath.toStdString();
    }
}

#include "referenceexport_db.moc"
