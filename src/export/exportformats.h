#pragma once

#include "export/gridformat.h"
#include "export/localtable.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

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
    QString defaultExt;
    QString proposedName;
};

// One export format, in one place: what F12 and vantelo-export need to know
// to choose it and make its writer.
struct ExportFormat {
    QString id;      // the format combo's value, e.g. "ttDBase"
    QString name;    // vantelo-export's --format, e.g. "dbase"
    QString display; // the format combo's text
    ExportFileChoice file;
    // A local table written by the batch copy; otherwise a grid format.
    std::optional<TTableType> table;
    TwwGridExportType grid = wwgetTxt;
    TwwExportSaveOptions options; // the grid exporter's options
    bool openAfterwards = false;  // shown with the desktop's program
};

namespace ExportFormats {

// Every format, in the order the format combo lists them.
const QList<ExportFormat>& all();
const ExportFormat* byId(const QString& id);
// By vantelo-export's name, ignoring case.
const ExportFormat* byName(const QString& name);
// The format the combo starts on.
QString defaultId();

} // namespace ExportFormats
