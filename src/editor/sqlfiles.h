#pragma once

#include "platform/gui/dialogs.h"

#include <QString>

class EditorTabs;
class LastFolder;

// The file commands of the SQL tabs: save the current editor to a file (with
// a backup of the version it replaces), open a file into it, and offer the
// modified file tabs for saving when the main window closes.
class SqlFiles {
public:
    SqlFiles(EditorTabs& tabs, LastFolder& lastFolder);

    void btGravaClick(); // save
    void btabrirClick(); // open
    void FormClose();    // the shutdown loop

    // A tab has a file unless its caption starts with SQL_ (any letter case).
    static bool hasFile(const QString& caption);
    // The name the previous version of path is kept under: its extension
    // replaced by .BAK. A file that is itself a .BAK keeps its whole name and
    // gets .BAK appended, so the backup never names the file it protects.
    static QString backupName(const QString& path);
    // The open and save dialogs' common options.
    static FileDialogOptions dialogOptions(const QString& title);

private:
    bool confirmEncodable(const QString& text) const;
    static void keepBackup(const QString& path);

    EditorTabs& m_tabs;
    LastFolder& m_lastFolder;
};
