#pragma once

#include "export/gridformat.h"
#include "export/localtable.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QIODevice;
class TableWriter;

// How the file of a format is chosen: its dialog's settings.
struct ExportFileChoice {
    // Table formats ask with a save dialog in the export folder and confirm
    // replacing a file; the grid formats use an open dialog that takes a new
    // name, in the program's folder.
    bool tableDialog = false;
    // A grid format of ours (CSV, XLSX) asks as the table formats do: a
    // save dialog in the export folder, then whether to replace the file.
    bool saveDialog = false;
    // The save dialog offers UTF-8's byte-order mark (CSV).
    bool byteOrderMarkOption = false;
    QString title;
    QList<QPair<QString, QString>> filters;
    QString defaultExt; // a table format's own extension, added to a name without one
    QString proposedName;
};

// One export format, in one place: what F12 and vantelo-export need to know
// to choose it, and the writer it makes.
struct ExportFormat {
    using GridMaker = std::unique_ptr<GridExportWriter> (*)(QIODevice& out,
                                                            TwwExportSaveOptions options,
                                                            const GridExportLayout& layout);
    using TableMaker = std::unique_ptr<TableWriter> (*)(const QString& path);

    QString id;      // the format combo's value, e.g. "ttDBase"
    QString name;    // vantelo-export's --format, e.g. "dbase"
    QString display; // the format combo's text
    ExportFileChoice file;
    // A local table written by the batch copy; otherwise a grid format.
    std::optional<TTableType> table;
    TwwGridExportType grid = wwgetTxt;
    TwwExportSaveOptions options; // the grid exporter's options
    bool openAfterwards = false;  // shown with the desktop's program
    // The writer: a grid format's on its device, a table format's for the
    // table's main file.
    GridMaker makeGrid = nullptr;
    TableMaker makeTable = nullptr;
    // The extensions that make a table of no type this format.
    QStringList claimedExtensions;
};

namespace ExportFormats {

// Every format, in the order the format combo lists them.
const QList<ExportFormat>& all();
const ExportFormat* byId(const QString& id);
// By vantelo-export's name, ignoring case.
const ExportFormat* byName(const QString& name);
// The format the combo starts on.
QString defaultId();
// The grid format of a type; none for a type no writer has (XML).
const ExportFormat* byGrid(TwwGridExportType type);
// The table format of a type; with ttDefault the file name's extension
// chooses: one a format claims (.dbf dBase, .txt ASCII), else Paradox.
const ExportFormat& byTable(TTableType type, const QString& fileName = {});

} // namespace ExportFormats

// The writer of a table type (ttDefault: by the extension) for the table's
// main file.
std::unique_ptr<TableWriter> makeTableWriter(TTableType type, const QString& path);
