#include "export/exportformats.h"

namespace {

using Filters = QList<QPair<QString, QString>>;

ExportFormat tableFormat(const char* id, const char* name, const char* display, TTableType type,
                         const char* filterName, const char* extension) {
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
    return f;
}

ExportFormat gridFormat(const char* id, const char* name, const char* display,
                        TwwGridExportType type, Filters filters, const char* extension,
                        const char* proposedName, TwwExportSaveOptions options, bool open) {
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
    return f;
}

// Ours, beyond the grid's own formats: asked like a table format.
ExportFormat savedGridFormat(ExportFormat f) {
    f.file.saveDialog = true;
    f.file.title = QStringLiteral("Exportar como ") + f.display;
    return f;
}

ExportFormat csvFormat() {
    ExportFormat f =
        savedGridFormat(gridFormat("ttCSV", "csv", "CSV", wwgetCSV,
                                   {{QStringLiteral("CSV"), QStringLiteral("*.csv")},
                                    {QStringLiteral("Todos os Arquivos"), QStringLiteral("*.*")}},
                                   "csv", "Exporta.csv", {esoShowHeader}, false));
    f.file.byteOrderMarkOption = true;
    return f;
}

QList<ExportFormat> makeFormats() {
    QList<ExportFormat> formats = {
        tableFormat("ttASCII", "ascii", "ASCII", ttASCII, "Arquivos Texto (ASCII)", "txt"),
        csvFormat(),
        tableFormat("ttDBase", "dbase", "DBase", ttDBase, "Arquivos DBase", "dbf"),
        gridFormat("ttExcel", "excel", "Excel", wwgetSYLK,
                   {{QStringLiteral("(*.xls)"), QStringLiteral("*.xls")},
                    {QStringLiteral("(*.slk)"), QStringLiteral("*.slk")}},
                   "", "ExportaExcel.xls",
                   {esoShowHeader, esoShowFooter, esoDynamicColors, esoShowTitle, esoDblQuoteFields,
                    esoBestColFit, esoShowRecordNo, esoEmbedURL, esoShowAlternating},
                   true),
        tableFormat("ttFoxPro", "foxpro", "FoxPro", ttFoxPro, "Arquivos FoxPro", "dbf"),
        gridFormat(
            "ttHTML", "html", "HTML", wwgetHTML,
            {{QStringLiteral("(*.html)"), QStringLiteral("*.html")},
             {QStringLiteral("(*.htm)"), QStringLiteral("*.htm")}},
            "", "ExportaHTML.html",
            {esoShowHeader, esoShowFooter, esoDynamicColors, esoShowTitle, esoShowAlternating},
            true),
        tableFormat("ttParadox", "paradox", "Paradox", ttParadox, "Arquivos Paradox", "db"),
        gridFormat("ttScript", "script", "Script", wwgetTxt,
                   {{QStringLiteral("SQL"), QStringLiteral("*.sql")},
                    {QStringLiteral("Aquivo Texto"), QStringLiteral("*.txt")},
                    {QStringLiteral("Todos os Aquivos"), QStringLiteral("*.*")}},
                   "sql", "script.sql",
                   {esoShowHeader, esoShowFooter, esoDynamicColors, esoShowTitle, esoDblQuoteFields,
                    esoBestColFit, esoEmbedURL, esoShowAlternating},
                   false),
        savedGridFormat(gridFormat("ttXLSX", "xlsx", "XLSX", wwgetXLSX,
                                   {{QStringLiteral("(*.xlsx)"), QStringLiteral("*.xlsx")}}, "xlsx",
                                   "ExportaExcel.xlsx", {esoShowHeader}, true)),
    };
    std::sort(formats.begin(), formats.end(), [](const ExportFormat& a, const ExportFormat& b) {
        return a.display.compare(b.display, Qt::CaseInsensitive) < 0;
    });
    return formats;
}

} // namespace

namespace ExportFormats {

const QList<ExportFormat>& all() {
    static const QList<ExportFormat> formats = makeFormats();
    return formats;
}

const ExportFormat* byId(const QString& id) {
    for (const ExportFormat& f : all())
        if (f.id == id)
            return &f;
    return nullptr;
}

const ExportFormat* byName(const QString& name) {
    for (const ExportFormat& f : all())
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QString defaultId() { return QStringLiteral("ttDBase"); }

} // namespace ExportFormats
