#pragma once

#include "export/batchmove.h"
#include "export/localtable.h"
#include "platform/gui/dialogs.h"
#include "results/twwexportoptions.h"

#include <QString>

class QComboBox;
class QWidget;
class Query;
class ResultGrid;
struct ExportFormat;

// What the export command needs of the main window.
class ExportHost {
public:
    virtual ~ExportHost() = default;
    // The folder dlgExportar opens in, shared with the SQL file dialogs.
    virtual QString exportFolder() const = 0;
    // A table export chose this file: the three dialogs start in its folder.
    virtual void followExportFile(const QString& file) = 0;
    // The window that takes no input but Esc while an export runs.
    virtual QWidget& exportWindow() = 0;
    // Where the records written so far are shown.
    virtual QWidget& exportStatusBar() = 0;
};

// The export command: writes the whole current result in the format chosen
// in cmbTableType, the table formats through the engine's batch copy
// (Exporta into tblDest, the file chosen in dlgExportar), the grid formats
// through the grid's exporter.
class ExportCommand {
public:
    ExportCommand(Query& query, ResultGrid& grid, QComboBox& cmbTableType, ExportHost& host);

    void btExportClick();

    const FileDialogOptions& dlgExportar() const { return m_dlgExportar; }
    TTable& tblDest() { return m_tblDest; }
    TBatchMove& Exporta() { return m_exporta; }

private:
    void gridExport(const ExportFormat& format);
    std::optional<FileChoice> chooseSavedFile(const ExportFormat& format);

    Query& m_query;
    ResultGrid& m_grid;
    QComboBox& m_cmbTableType;
    ExportHost& m_host;
    FileDialogOptions m_dlgExportar;
    TTable m_tblDest;
    TBatchMove m_exporta;
};
