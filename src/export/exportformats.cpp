/*
 * Builds the one list of export formats and the lookups over it. Each format pairs its dialog
 * settings with a function that makes its writer. tableFormat builds the table formats and
 * gridFormat the grid formats, some of which pass through savedGridFormat. makeFormats assembles
 * and sorts them once, and all() keeps that list for the program's life. byId, byName, byGrid and
 * byTable search it, and makeGridWriter and makeTableWriter turn the format found into a writer,
 * raising an error for a grid type that has no format.
 */
#include "export/exportformats.h"

#include "export/asciiwriter.h"
#include "export/csvexportwriter.h"
#include "export/dbfwriter.h"
#include "export/htmlexportwriter.h"
#include "export/paradoxwriter.h"
#include "export/sylkexportwriter.h"
#include "export/textexportwriter.h"
#include "export/xlsxexportwriter.h"
#include "platform/errors.h"
#include "platform/filenames.h"

#include <QFileInfo>

namespace {

using Filters = QList<QPair<QString, QString>>;

// A table format gets a save dialog titled from display and one filter with the extension's
// pattern. That pattern, e.g. "*.dbf", is also the proposed name. claimed lists the extensions
// byTable maps to this format when no table type is given.
ExportFormat tableFormat(const char* id, const char* name, const char* display, TTableType type,
                         const char* filterName, const char* extension,
                         ExportFormat::TableMaker make, QStringList claimed) {
    ExportFormat f;
    f.id = QLatin1String(id);
    f.name = QLatin1String(name);
    f.display = QLatin1String(display);
    f.table = type;
    f.file.tableDialog = true;
    f.file.title =
        QStringLiteral("Exportar Seleção de Registros como tabela ") + QLatin1String(display);
    const QString pattern = QStringLiteral("*.") + QLatin1String(extension);
    f.file.filters = {{QString::fromUtf8(filterName), pattern}};
    f.file.defaultExt = QLatin1String(extension);
    f.file.proposedName = pattern;
    f.makeTable = make;
    f.claimedExtensions = std::move(claimed);
    return f;
}

// A grid format leaves table empty, and that empty optional is what marks it as a grid format for
// byGrid, byTable and exportQuery. It sets no dialog title. options are the grid exporter's
// options, and open says whether the file is shown afterwards.
ExportFormat gridFormat(const char* id, const char* name, const char* display,
                        TwwGridExportType type, Filters filters, const char* extension,
                        const char* proposedName, TwwExportSaveOptions options, bool open,
                        ExportFormat::GridMaker make) {
    ExportFormat f;
    f.id = QLatin1String(id);
    f.name = QLatin1String(name);
    f.display = QLatin1String(display);
    f.grid = type;
    f.file.filters = std::move(filters);
    f.file.defaultExt = QLatin1String(extension);
    f.file.proposedName = QLatin1String(proposedName);
    f.options = options;
    f.openAfterwards = open;
    f.makeGrid = make;
    return f;
}

// Ours, beyond the grid's own formats: asked like a table format.
ExportFormat savedGridFormat(ExportFormat f) {
    // The format is taken by value, so only the copy gains the save dialog and a title built from
    // display, e.g. "Exportar como CSV".
    f.file.saveDialog = true;
    f.file.title = QStringLiteral("Exportar como ") + f.display;
    return f;
}

// The writers, one for each row of the table.
using GridPtr = std::unique_ptr<GridExportWriter>;
using TablePtr = std::unique_ptr<TableWriter>;

// Each maker reads only the options its writer uses; the SYLK and XLSX makers ignore them.
GridPtr makeCsv(QIODevice& out, TwwExportSaveOptions o, const GridExportLayout& l) {
    return std::make_unique<CsvExportWriter>(out, l.columns, l.look,
                                             o.contains(esoUtf8ByteOrderMark));
}
GridPtr makeSylk(QIODevice& out, TwwExportSaveOptions, const GridExportLayout& l) {
    return std::make_unique<SylkExportWriter>(out, l.columns, l.look);
}
GridPtr makeHtml(QIODevice& out, TwwExportSaveOptions o, const GridExportLayout& l) {
    return std::make_unique<HtmlExportWriter>(out, l.columns, l.look, o.contains(esoShowHeader),
                                              o.contains(esoShowTitle),
                                              o.contains(esoShowAlternating));
}
GridPtr makeScript(QIODevice& out, TwwExportSaveOptions o, const GridExportLayout& l) {
    return std::make_unique<TextExportWriter>(out, l.columns, l.look, o.contains(esoShowHeader),
                                              o.contains(esoDblQuoteFields));
}
GridPtr makeXlsx(QIODevice& out, TwwExportSaveOptions, const GridExportLayout& l) {
    return std::make_unique<XlsxExportWriter>(out, l.columns, l.look);
}
TablePtr makeAscii(const QString& path) { return std::make_unique<AsciiWriter>(path); }
TablePtr makeDBase(const QString& path) {
    return std::make_unique<DbfWriter>(DbfWriter::Flavour::DBase, path);
}
TablePtr makeFoxPro(const QString& path) {
    return std::make_unique<DbfWriter>(DbfWriter::Flavour::FoxPro, path);
}
TablePtr makeParadox(const QString& path) { return std::make_unique<ParadoxWriter>(path); }

ExportFormat csvFormat() {
    ExportFormat f =
        savedGridFormat(gridFormat("ttCSV", "csv", "CSV", wwgetCSV,
                                   {{QStringLiteral("CSV"), QStringLiteral("*.csv")},
                                    {QStringLiteral("Todos os Arquivos"), QStringLiteral("*.*")}},
                                   "csv", "Exporta.csv", {esoShowHeader}, false, makeCsv));
    // Only CSV offers the byte-order mark in its save dialog; makeCsv passes it on when the
    // options contain esoUtf8ByteOrderMark.
    f.file.byteOrderMarkOption = true;
    return f;
}

// FoxPro claims no extension, so a .dbf given with no table type becomes dBase even though both
// write .dbf files.
QList<ExportFormat> makeFormats() {
    const QStringList none;
    QList<ExportFormat> formats = {
        tableFormat("ttASCII", "ascii", "ASCII", ttASCII, "Arquivos Texto (ASCII)", "txt",
                    makeAscii, {QStringLiteral("txt")}),
        csvFormat(),
        tableFormat("ttDBase", "dbase", "DBase", ttDBase, "Arquivos DBase", "dbf", makeDBase,
                    {QStringLiteral("dbf")}),
        gridFormat("ttExcel", "excel", "Excel", wwgetSYLK,
                   {{QStringLiteral("(*.xls)"), QStringLiteral("*.xls")},
                    {QStringLiteral("(*.slk)"), QStringLiteral("*.slk")}},
                   "", "ExportaExcel.xls",
                   {esoShowHeader, esoShowFooter, esoDynamicColors, esoShowTitle, esoDblQuoteFields,
                    esoBestColFit, esoShowRecordNo, esoEmbedURL, esoShowAlternating},
                   true, makeSylk),
        tableFormat("ttFoxPro", "foxpro", "FoxPro", ttFoxPro, "Arquivos FoxPro", "dbf", makeFoxPro,
                    none),
        gridFormat(
            "ttHTML", "html", "HTML", wwgetHTML,
            {{QStringLiteral("(*.html)"), QStringLiteral("*.html")},
             {QStringLiteral("(*.htm)"), QStringLiteral("*.htm")}},
            "", "ExportaHTML.html",
            {esoShowHeader, esoShowFooter, esoDynamicColors, esoShowTitle, esoShowAlternating},
            true, makeHtml),
        // Paradox also takes every extension no other table format claims.
        tableFormat("ttParadox", "paradox", "Paradox", ttParadox, "Arquivos Paradox", "db",
                    makeParadox, {QStringLiteral("db")}),
        gridFormat("ttScript", "script", "Script", wwgetTxt,
                   {{QStringLiteral("SQL"), QStringLiteral("*.sql")},
                    {QStringLiteral("Aquivo Texto"), QStringLiteral("*.txt")},
                    {QStringLiteral("Todos os Aquivos"), QStringLiteral("*.*")}},
                   "sql", "script.sql",
                   {esoShowHeader, esoShowFooter, esoDynamicColors, esoShowTitle, esoDblQuoteFields,
                    esoBestColFit, esoEmbedURL, esoShowAlternating},
                   false, makeScript),
        savedGridFormat(gridFormat("ttXLSX", "xlsx", "XLSX", wwgetXLSX,
                                   {{QStringLiteral("(*.xlsx)"), QStringLiteral("*.xlsx")}}, "xlsx",
                                   "ExportaExcel.xlsx", {esoShowHeader}, true, makeXlsx)),
    };
    // The combo lists formats by display text, ignoring case, whatever order the list above has.
    // The display texts are all distinct, so the unstable sort still gives a single order.
    std::sort(formats.begin(), formats.end(), [](const ExportFormat& a, const ExportFormat& b) {
        return a.display.compare(b.display, Qt::CaseInsensitive) < 0;
    });
    return formats;
}

} // namespace

namespace ExportFormats {

const QList<ExportFormat>& all() {
    // Built on the first call only, as a function-local static initialised once, so the pointers
    // and references the lookups return stay valid for the rest of the program.
    static const QList<ExportFormat> formats = makeFormats();
    return formats;
}

const ExportFormat* byId(const QString& id) {
    for (const ExportFormat& f : all())
        if (f.id == id)
            return &f;
    return nullptr;
}

// The first match wins; the names are distinct, so ignoring case never has to choose between two
// formats.
const ExportFormat* byName(const QString& name) {
    for (const ExportFormat& f : all())
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QString defaultId() { return QStringLiteral("ttDBase"); }

// Table formats are skipped because their grid member keeps its default, wwgetTxt. Without this
// check a request for wwgetTxt would find ASCII, which sorts before Script, instead of Script.
const ExportFormat* byGrid(TwwGridExportType type) {
    for (const ExportFormat& f : all())
        if (!f.table && f.grid == type)
            return &f;
    return nullptr;
}

// Walks the sorted list once. With a type, the first table format of that type wins; with
// ttDefault, the first whose claimed extensions contain the suffix, ignoring case. Example:
// "out.DBF" gives the suffix "DBF", which DBase claims, while "out.csv" matches nothing and falls
// through to Paradox.
const ExportFormat& byTable(TTableType type, const QString& fileName) {
    const QString suffix = QFileInfo(FileNames::effective(fileName)).suffix();
    const ExportFormat* paradox = nullptr;
    for (const ExportFormat& f : all()) {
        if (!f.table)
            continue;
        if (type != ttDefault ? *f.table == type
                              : f.claimedExtensions.contains(suffix, Qt::CaseInsensitive))
            return f;
        // Paradox is remembered in passing so a miss needs no second walk. Paradox is in the list,
        // so this is set whenever the loop ends without a match.
        if (*f.table == ttParadox)
            paradox = &f;
    }
    return *paradox;
}

} // namespace ExportFormats

std::unique_ptr<GridExportWriter> makeGridWriter(TwwGridExportType type,
                                                 TwwExportSaveOptions options,
                                                 const GridExportLayout& layout, QIODevice& out) {
    const ExportFormat* format = ExportFormats::byGrid(type);
    // A grid type that no format has, such as XML, raises an error instead of returning a null
    // writer.
    if (!format)
        throw AppError(QStringLiteral("The XML export is not supported."));
    return format->makeGrid(out, options, layout);
}

std::unique_ptr<TableWriter> makeTableWriter(TTableType type, const QString& path) {
    // byTable always yields a format, so no null check is needed here; with ttDefault the path's
    // extension picks the format.
    return ExportFormats::byTable(type, path).makeTable(path);
}
