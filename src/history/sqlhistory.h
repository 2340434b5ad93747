#pragma once

#include "history/historystore.h"
#include "sql/executionlog.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <memory>

class EditorHost;
class QTabWidget;

// The SQL history as the main window uses it: records what the execute
// command runs and the tabs closed unsaved, keeps the modified tabs' texts
// while the program runs, offers them back after a run that ended without
// its shutdown, and opens the history window.
class SqlHistory : public QObject, public ExecutionLog {
    Q_OBJECT
public:
    // Historico.ini beside the executable, section "Historico": ATIVO=N
    // turns the history off; ARQUIVO names the database file.
    static bool enabled();
    static QString configuredPath();

    SqlHistory(QTabWidget& pages, EditorHost& editors, const QString& path,
               HistoryLimits limits = {}, QObject* parent = nullptr);
    ~SqlHistory() override; // the run's normal end, as finish()

    HistoryStore& store() { return *m_store; }

    // ExecutionLog
    void executed(const ExecutedSql& run) override;

    // A tab about to be closed: its text if it is unsaved; after the close
    // went through, closed() records it.
    struct Closing {
        QString tab;
        QString caption;
        QString text;
        bool unsaved = false;
    };
    Closing closing(QWidget* tab) const;
    void closed(const Closing& tab);
    // A file is about to be opened into tab: its unsaved text is kept first.
    void replacedByOpen(QWidget* tab);

    // Shutdown: every unsaved tab goes to the history and the run's kept
    // texts are cleared. Runs once.
    void finish();

    // Start-up: offers once to reopen the texts a crashed run left behind.
    void offerRecovery();

    // The history window (Ctrl+H); the chosen text goes into the editor by
    // the placement rule.
    void showWindow();

    // Looks at the modified tabs now (the interval timer's work).
    void keepDrafts();

private:
    // A tab's text not kept in a file goes into the history.
    void keepUnsaved(const Closing& tab, HistoryEntry::Origin origin);
    struct Track {
        int revision = -1;
        bool waiting = false; // changed since kept
        bool kept = false;
    };

    QTabWidget& m_pages;
    EditorHost& m_editors;
    std::unique_ptr<HistoryStore> m_store;
    QHash<QString, Track> m_tracks;
    QTimer m_drafts;
    bool m_finished = false;
};
