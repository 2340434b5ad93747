#include "results/exportcommand.h"

#include "engine/query.h"
#include "platform/appinfo.h"
#include "platform/errors.h"
#include "platform/gui/shellopen.h"
#include "results/exportprogress.h"
#include "results/formatcombo.h"
#include "results/resultgrid.h"
#include "results/twwexportoptions.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace {

struct TableFormat {
    const char* value;
    TTableType type;
    const char* filterName;
    const char* pattern;
    const char* extension;
    const char* title;
};

const TableFormat tableFormats[] = {
    {"ttASCII", ttASCII, "Arquivos Texto (ASCII)", "*.txt", "txt",
     "Exportar Seleção de Registros como tabela ASCII"},
    {"ttDBase", ttDBase, "Arquivos DBase", "*.dbf", "dbf",
     "Exportar Seleção de Registros como tabela DBase"},
    {"ttFoxPro", ttFoxPro, "Arquivos FoxPro", "*.dbf", "dbf",
     "Exportar Seleção de Registros como tabela FoxPro"},
    {"ttParadox", ttParadox, "Arquivos Paradox", "*.db", "db",
     "Exportar Seleção de Registros como tabela Paradox"},
};

struct GridFormat {
    const char* value;
    TwwGridExportType type;
    QList<QPair<QString, QString>> filters;
    const char* extension;
    const char* fileName;
    TwwExportSaveOptions options;
    bool open; // shown with the desktop's program afterwards
};

const QList<GridFormat>& gridFormats() {
    static const QList<GridFormat> formats = {
        {"ttScript",
         wwgetTxt,
         {{QStringLiteral("SQL"), QStringLiteral("*.sql")},
          {QStringLiteral("Aquivo Texto"), QStringLiteral("*.txt")},
          {QStringLiteral("Todos os Aquivos"), QStringLiteral("*.*")}},
         "sql",
         "script.sql",
         {esoShowHeader, esoShowFooter, esoDynamicColors, esoShowTitle, esoDblQuoteFields,
          esoBestColFit, esoEmbedURL, esoShowAlternating},
         false},
        {"ttHTML",
         wwgetHTML,
         {{QStringLiteral("(*.html)"), QStringLiteral("*.html")},
          {QStringLiteral("(*.htm)"), QStringLiteral("*.htm")}},
         "",
         "ExportaHTML.html",
         {esoShowHeader, esoShowFooter, esoDynamicColors, esoShowTitle, esoShowAlternating},
         true},
        {"ttExcel",
         wwgetSYLK,
         {{QStringLiteral("(*.xls)"), QStringLiteral("*.xls")},
          {QStringLiteral("(*.slk)"), QStringLiteral("*.slk")}},
         "",
         "ExportaExcel.xls",
         {esoShowHeader, esoShowFooter, esoDynamicColors, esoShowTitle, esoDblQuoteFields,
          esoBestColFit, esoShowRecordNo, esoEmbedURL, esoShowAlternating},
         true},
        {"ttCSV",
         wwgetCSV,
         {{QStringLiteral("CSV"), QStringLiteral("*.csv")},
          {QStringLiteral("Todos os Arquivos"), QStringLiteral("*.*")}},
         "csv",
         "Exporta.csv",
         {esoShowHeader},
         false},
        {"ttXLSX",
         wwgetXLSX,
         {{QStringLiteral("(*.xlsx)"), QStringLiteral("*.xlsx")}},
         "",
         "ExportaExcel.xlsx",
         {esoShowHeader},
         true},
    };
    return formats;
}

} // namespace

TwwExportSaveOptions gridExportSaveOptions(TwwGridExportType type) {
    for (const GridFormat& f : gridFormats())
        if (f.type == type)
            return f.options;
    return {};
}

ExportCommand::ExportCommand(Query& query, ResultGrid& grid, QComboBox& cmbTableType,
                             ExportHost& host)
    : m_query(query), m_grid(grid), m_cmbTableType(cmbTableType), m_host(host) {
    m_exporta.setSource(&m_query);
    m_exporta.setDestination(&m_tblDest);
}

void ExportCommand::btExportClick() {
    if (m_query.IsEmpty())
        return;
    // What is typed in an open cell belongs to the record; First then posts
    // a changed record or cancels an unchanged edit.
    m_grid.commitOpenEditor();
    m_query.First();
    int answer = mrYes;

    const QString value = FormatCombo::value(m_cmbTableType);
    bool known = false;
    for (const TableFormat& f : tableFormats) {
        if (value != QLatin1String(f.value))
            continue;
        m_tblDest.setTableType(f.type);
        m_dlgExportar.defaultExt = QLatin1String(f.extension);
        m_dlgExportar.fileName = QLatin1String(f.pattern);
        m_dlgExportar.filters = {{QString::fromUtf8(f.filterName), QLatin1String(f.pattern)}};
        m_dlgExportar.filterIndex = 1;
        m_dlgExportar.title = QString::fromUtf8(f.title);
        known = true;
    }
    if (!known)
        for (const GridFormat& f : gridFormats())
            if (value == QLatin1String(f.value)) {
                gridExport(value);
                throw Abort();
            }
    // A cleared combo keeps what the last table export left.

    m_dlgExportar.initialDir = m_host.exportFolder();
    const auto choice = dialogs().saveFile(m_dlgExportar);
    if (!choice)
        return;
    const QString path = choice->path;
    m_host.followExportFile(path);
    m_dlgExportar.initialDir = m_host.exportFolder();
    if (QFileInfo::exists(path))
        answer = dialogs().messageDlg(QStringLiteral("Deseja substituir o arquivo ") +
                                          QDir::toNativeSeparators(path) + QStringLiteral(" ?"),
                                      MsgType::Confirmation, mbYes | mbNo);
    if (answer != mrYes)
        return;

    const QFileInfo file(path);
    m_tblDest.setDatabaseName(QDir::toNativeSeparators(file.absolutePath()) + QDir::separator());
    m_tblDest.setTableName(file.fileName());
    m_exporta.setMode(batCopy);
    m_exporta.ChangedTableName.clear();
    m_exporta.KeyViolTableName.clear();
    m_exporta.ProblemTableName.clear();
    m_exporta.setRecordCount(m_query.RecordCount());
    {
        ExportProgress progress(m_host.exportWindow(), m_host.exportStatusBar());
        m_exporta.setProgress([&progress](int moved) { progress.tick(moved); });
        struct Reset {
            TBatchMove& move;
            ~Reset() { move.setProgress({}); }
        } reset{m_exporta};
        m_exporta.Execute();
    }
    dialogs().messageDlg(QStringLiteral("Cópia concluída. Registros copiados: ") +
                             QString::number(m_exporta.MovedCount()),
                         MsgType::Information, mbOK);
}

void ExportCommand::gridExport(const QString& format) {
    const GridFormat* f = nullptr;
    for (const GridFormat& g : gridFormats())
        if (format == QLatin1String(g.value))
            f = &g;
    FileDialogOptions dialog;
    dialog.filters = f->filters;
    dialog.defaultExt = QLatin1String(f->extension);
    dialog.fileName = QLatin1String(f->fileName);
    dialog.initialDir = AppInfo::executableFolder();
    dialog.mustExist = false; // an open dialog that takes a new name
    const auto choice = dialogs().openFile(dialog);
    if (!choice)
        throw Abort();

    TwwExportOptions& options = m_grid.ExportOptions();
    options.ExportType = f->type;
    options.FileName = choice->path;
    options.Options = f->options;
    {
        ExportProgress progress(m_host.exportWindow(), m_host.exportStatusBar());
        options.setProgress([&progress](int records) { progress.tick(records); });
        struct Reset {
            TwwExportOptions& options;
            ~Reset() { options.setProgress({}); }
        } reset{options};
        options.Export();
    }
    if (!options.warnings().isEmpty())
        dialogs().messageDlg(options.warnings().join(QLatin1Char('\n')), MsgType::Warning, mbOK);
    if (f->open)
        shellOpen(choice->path); // whether a program took it is not asked
}
