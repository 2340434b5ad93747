#pragma once

#include "editor/sqlfileformat.h"
#include "platform/gui/dialogs.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class EditorTabs;
class QWidget;
class SqlEditor;
class LastFolder;
class StartUpLoad;

// The file commands of the SQL tabs: save the current editor to a file (with
// a backup of the version it replaces), open a file into it, and offer the
// modified file tabs for saving when the main window closes.
class SqlFiles {
public:
    SqlFiles(EditorTabs& tabs, LastFolder& lastFolder);
    ~SqlFiles();

    void btGravaClick(); // save
    void btabrirClick(); // open
    void FormClose();    // the shutdown loop
    // Loads the file named on the command line into the current tab once
    // the window shows, a slice at a time (see StartUpLoad), its progress
    // over statusBar. A file that cannot be read leaves the tab as it is,
    // without a word.
    void loadStartUpFile(const QString& name, QWidget& statusBar);
    // Whether a start-up file is still being loaded.
    bool loading() const;

    // A tab has a file unless its caption starts with SQL_ (any letter case).
    static bool hasFile(const QString& caption);
    // The name the previous version of path is kept under: its extension
    // replaced by .BAK. A file that is itself a .BAK keeps its whole name and
    // gets .BAK appended, so the backup never names the file it protects.
    static QString backupName(const QString& path);
    // The open and save dialogs' common options.
    static FileDialogOptions dialogOptions(const QString& title);
    // Told of a tab whose text a file read for it is about to replace.
    void setBeforeReplace(std::function<void(QWidget* tab)> hook) {
        m_beforeReplace = std::move(hook);
    }

private:
    bool confirmEncodable(const QString& text) const;
    void showForm(const SqlEditor& editor);
    static QByteArray keepBackup(const QString& path);
    void loadIntoCurrent(const QString& path);
    // The file's name as the tab shows it.
    static QString shownName(const QString& name);
    // A file's text is in editor (of tab), complete: the tab names the file.
    void loaded(QWidget* tab, SqlEditor& editor, const QString& path,
                const SqlFileFormat::EditorText& read);
    void startLoad(const QString& name, QWidget& statusBar);
    void loadEnded(int how, QWidget* tab, SqlEditor* editor, const QString& path);
    void loadStopped(const QString& path, int lines, bool closing);
    static QString fileKey(const QString& path);

    EditorTabs& m_tabs;
    LastFolder& m_lastFolder;
    // Files loaded only up to a NUL byte, or whose load was stopped: saving
    // over one would drop the rest, so the save asks first.
    QSet<QString> m_cutFiles;
    QSet<QString> m_stoppedFiles;
    std::unique_ptr<StartUpLoad> m_load;
    std::function<void(QWidget* tab)> m_beforeReplace;
};
