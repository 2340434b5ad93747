// Every format of the format table goes through F12 and through
// vantelo-export alike: the combo offers it, F12 asks with its dialog, an
// independent reader takes the file, and the exporter writes the same one.
#include "formatexport.h"

#include "export/exportformats.h"
#include "results/formatcombo.h"

#include <QDesktopServices>
#include <QUrl>
#include <QtEndian>

namespace {

// Registers itself as the handler for file URLs while it lives, so a request through
// QDesktopServices to open an exported file reaches the empty slot and no program starts; the
// destructor removes the handler again.
class NoOpener : public QObject {
    Q_OBJECT
public:
    NoOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~NoOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
public slots:
    void open(const QUrl&) {}
};

// Uses the format's default extension, or else the first filter's pattern without its leading
// "*.", so "*.xls" gives "xls"; with no default extension there must be at least one filter.
QString extensionOf(const ExportFormat& f) {
    if (!f.file.defaultExt.isEmpty())
        return f.file.defaultExt;
    return f.file.filters.first().second.mid(2); // "*.xls"
}

// The bytes that must match between two writes of the same result: the
// time stamps of dBase and Paradox headers and of the XLSX package aside.
QByteArray comparable(const QString& path, const QString& folder) {
    // Each write's own folder becomes "<DIR>", so the F12 file and the exporter's file, written in
    // two folders, can still match byte for byte.
    QByteArray bytes = fileBytes(path);
    bytes.replace(QDir::toNativeSeparators(folder).toUtf8(), "<DIR>");
    // Header bytes 1 to 3 hold the dBase last-update date; they are zeroed only when the file is
    // long enough to have them.
    if (path.endsWith(QLatin1String(".dbf")) && bytes.size() > 4)
        bytes.replace(1, 3, "\0\0\0", 3);
    // Drops the whole header, whose length is the little-endian 16-bit value at offset 2; a header
    // length of 128 keeps everything from byte 128 on.
    if (path.endsWith(QLatin1String(".db")) && bytes.size() > 4)
        bytes = bytes.mid(qFromLittleEndian<quint16>(bytes.constData() + 2));
    // Only the first sheet's XML is compared, read through Python's zipfile, so the package's
    // entry times and compression play no part.
    if (path.endsWith(QLatin1String(".xlsx")))
        bytes = python("import json, sys, zipfile\n"
                       "z = zipfile.ZipFile(sys.argv[1])\n"
                       "print(json.dumps([z.read('xl/worksheets/sheet1.xml').decode()]))",
                       {path})
                    .toJson();
    return bytes;
}

} // namespace

class ExportFormatsDb : public FormatExport {
protected:
    // The records as an independent reader of the format sees them.
    int recordsReadBack(const ExportFormat& f, const QString& path) {
        QString error;
        // LibreOffice converts the file to CSV rows; every data row holds "Nome " and the header
        // row does not, so the count equals the records.
        auto spreadsheet = [&](const char* filter) {
            const auto rows = libreOfficeCsv(path, QLatin1String(filter), &error);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            return int(std::count_if(rows.begin(), rows.end(), [](const QStringList& row) {
                return row.join(QLatin1Char('|')).contains(QLatin1String("Nome "));
            }));
        };
        if (f.name == u"csv" || f.name == u"script")
            return int(parseCsv(QString::fromUtf8(fileBytes(path))).size()) - 1;
        if (f.name == u"ascii")
            return int(fileBytes(path).count("\r\n"));
        if (f.name == u"dbase" || f.name == u"foxpro")
            return int(readDbf(path, &error)[QStringLiteral("rows")].toArray().size());
        // Reads the 32-bit little-endian record count at offset 6 of the header rather than the
        // records themselves.
        if (f.name == u"paradox") // the header's record count
            return qFromLittleEndian<qint32>(fileBytes(path).constData() + 6);
        if (f.name == u"excel")
            return spreadsheet("SYLK");
        if (f.name == u"html")
            return spreadsheet("HTML (StarCalc)");
        if (f.name == u"xlsx")
            return spreadsheet("Calc MS Excel 2007 XML");
        ADD_FAILURE() << "no reader for " << f.name.toStdString();
        return -1;
    }
};

TEST_F(ExportFormatsDb, EveryFormatGoesThroughF12AndTheExporterAlike) {
    const QString sql =
        QStringLiteral("select g as id, ('Nome ' || g)::varchar(20) as nome, g * 1.5 as valor, "
                       "date '2024-01-01' + g as dia from generate_series(1, 5) g order by g");
    exec(sql);
    NoOpener opener;
    QComboBox& combo = *ui().cmbTableType;
    // The combo holds one entry per format in table order; the loop then checks each entry's text
    // and id by position.
    ASSERT_EQ(combo.count(), ExportFormats::all().size());
    EXPECT_EQ(FormatCombo::value(combo), ExportFormats::defaultId());
    QDir(folder.path()).mkpath(QStringLiteral("f12"));
    QDir(folder.path()).mkpath(QStringLiteral("exporter"));
    for (int i = 0; i < ExportFormats::all().size(); ++i) {
        const ExportFormat& f = ExportFormats::all()[i];
        SCOPED_TRACE(f.name.toStdString());
        EXPECT_EQ(combo.itemText(i), f.display);
        EXPECT_EQ(combo.itemData(i).toString(), f.id);

        const QString name = f.name + QLatin1Char('.') + extensionOf(f);
        const QString f12 = out(QStringLiteral("f12/") + name);
        combo.setCurrentIndex(i);
        dlg().clear();
        dlg().choose(f12);
        // Table formats show one more question before writing, answered here so that pending() can
        // reach zero.
        if (f.table)
            dlg().answer(mrOk); // the records copied
        runCommand([this] { main().btExportClick(); });
        EXPECT_EQ(dlg().pending(), 0);
        EXPECT_TRUE(errorsShown().isEmpty()) << errorsShown().join(' ').toStdString();
        // The grid's own formats keep their open dialog; ours ask to save.
        const bool saves = f.table || f.file.saveDialog;
        const auto asked = dlg().askedOf(saves ? QStringLiteral("save") : QStringLiteral("open"));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].file.filters, f.file.filters);
        EXPECT_EQ(asked[0].file.fileName, f.file.proposedName);
        if (saves) {
            EXPECT_EQ(asked[0].caption, f.file.title);
        }
        // generate_series(1, 5) gives five records, whichever reader counts them.
        EXPECT_EQ(recordsReadBack(f, f12), 5);

        const QString headless = out(QStringLiteral("exporter/") + name);
        const QByteArray format = f.name.toUtf8();
        const ExporterRun run =
            exporter(QStringLiteral("PGTESTE"), sql, format.constData(), headless);
        EXPECT_EQ(run.code, 0) << run.errors.toStdString();
        // After comparable() has removed folders and time stamps, the F12 file and the exporter's
        // file for the same query must be identical.
        EXPECT_TRUE(comparable(f12, out(QStringLiteral("f12"))) ==
                    comparable(headless, out(QStringLiteral("exporter"))));
    }
}

#include "exportformats_db.moc"
