#include "results/exportcommand.h"

#include "engine/query.h"
#include "export/exportformats.h"
#include "export/exportrun.h"
#include "export/recordwriter.h"
#include "platform/appinfo.h"
#include "platform/errors.h"
#include "platform/gui/shellopen.h"
#include "platform/gui/windowmemory.h"
#include "results/exportprogress.h"
#include "results/formatcombo.h"
#include "results/resultgrid.h"
#include "results/twwexportoptions.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

ExportCommand::ExportCommand(Query& query, ResultGrid& grid, QComboBox& cmbTableType,
                             ExportHost& host)
    : m_query(query), m_grid(grid), m_cmbTableType(cmbTableType), m_host(host) {}

void ExportCommand::btExportClick() {
    if (m_query.IsEmpty())
        return;
    // What is typed in an open cell belongs to the record; First then posts
    // a changed record or cancels an unchanged edit.
    if (!m_grid.commitOpenEditor())
        throw Abort();
    m_query.First();
    // Rows that stopped at an error are not the result; no dialog for them.
    requireWholeResult(m_query);
    int answer = mrYes;

    const ExportFormat* format = ExportFormats::byId(FormatCombo::value(m_cmbTableType));
    if (format && !format->table) {
        gridExport(*format);
        throw Abort();
    }
    // A cleared combo keeps what the last table export left.
    if (format) {
        m_tblDest.setTableType(*format->table);
        m_dlgExportar.defaultExt = format->file.defaultExt;
        m_dlgExportar.fileName = format->file.proposedName;
        m_dlgExportar.filters = format->file.filters;
        m_dlgExportar.filterIndex = 1;
        m_dlgExportar.title = format->file.title;
    }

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

    m_exporta.setMode(batCopy);
    m_exporta.ChangedTableName.clear();
    m_exporta.KeyViolTableName.clear();
    m_exporta.ProblemTableName.clear();
    m_exporta.setRecordCount(m_query.RecordCount());
    // Exporta into tblDest, as the exporter's call does with its own: the
    // table keeps the type set above, or the last one when the combo is clear.
    TableCopy copy{m_tblDest, m_exporta};
    int moved = 0;
    {
        ExportProgress progress(m_host.exportWindow(), m_host.exportStatusBar());
        moved = exportQuery(
                    m_query, ExportFormats::byTable(m_tblDest.TableType(), path), path, {},
                    [&progress](int records) { progress.tick(records); }, &copy)
                    .records;
    }
    dialogs().messageDlg(QStringLiteral("Cópia concluída. Registros copiados: ") +
                             QString::number(moved),
                         MsgType::Information, mbOK);
}

namespace {

const QString byteOrderMarkKey = QStringLiteral("Exportacao/CsvComBOM");

} // namespace

// CSV and XLSX are asked for like the table formats: a save dialog in the
// export folder, then whether to replace an existing file. The CSV's
// byte-order mark is the user's last choice.
std::optional<FileChoice> ExportCommand::chooseSavedFile(const ExportFormat& format) {
    FileDialogOptions dialog;
    dialog.title = format.file.title;
    dialog.filters = format.file.filters;
    dialog.defaultExt = format.file.defaultExt;
    dialog.fileName = format.file.proposedName;
    dialog.initialDir = m_host.exportFolder();
    if (format.file.byteOrderMarkOption) {
        dialog.checkBox = QStringLiteral("Começar o arquivo com a marca de ordem de bytes (BOM) "
                                         "do UTF-8, para o Excel ler os acentos");
        dialog.checked = WindowMemory::value(byteOrderMarkKey).toBool();
    }
    auto choice = dialogs().saveFile(dialog);
    if (!choice)
        return std::nullopt;
    m_host.followExportFile(choice->path);
    if (format.file.byteOrderMarkOption)
        WindowMemory::setValue(byteOrderMarkKey, choice->checked);
    if (QFileInfo::exists(choice->path) &&
        dialogs().messageDlg(QStringLiteral("Deseja substituir o arquivo ") +
                                 QDir::toNativeSeparators(choice->path) + QStringLiteral(" ?"),
                             MsgType::Confirmation, mbYes | mbNo) != mrYes)
        return std::nullopt;
    return choice;
}

void ExportCommand::gridExport(const ExportFormat& format) {
    std::optional<FileChoice> choice;
    if (format.file.saveDialog) {
        choice = chooseSavedFile(format);
    } else {
        FileDialogOptions dialog;
        dialog.filters = format.file.filters;
        dialog.defaultExt = format.file.defaultExt;
        dialog.fileName = format.file.proposedName;
        dialog.initialDir = AppInfo::executableFolder();
        dialog.mustExist = false; // an open dialog that takes a new name
        choice = dialogs().openFile(dialog);
    }
    if (!choice)
        throw Abort();

    TwwExportOptions& options = m_grid.ExportOptions();
    options.ExportType = format.grid;
    options.FileName = choice->path;
    options.Options = format.options;
    if (format.file.byteOrderMarkOption && choice->checked)
        options.Options.add(esoUtf8ByteOrderMark);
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
    if (format.openAfterwards)
        shellOpen(choice->path); // whether a program took it is not asked
}
