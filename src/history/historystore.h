#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QLockFile;
class QSqlError;

// One entry of the SQL history: a text the execute command ran, or the text
// of a tab that was closed without being saved.
struct HistoryEntry {
    enum Origin { Executed = 0, ClosedUnsaved = 1, Recovered = 2, ReplacedByOpen = 3 };
    qint64 id = 0;
    QDateTime when;
    Origin origin = Executed;
    QString alias;
    int databaseKind = -1;
    QString userName;
    qint64 elapsedMs = -1;
    qint64 rows = -1;
    bool moreRows = false;
    QString error;
    QString caption; // the tab's caption, for closed tabs
    QString text;    // may be only the beginning when listed
};

// A modified tab's text kept while the program runs, so that a run that
// ends without its shutdown leaves it behind.
struct HistoryDraft {
    QString run;
    QString tab;
    QString caption;
    QString text;
    QDateTime when;
};

struct HistoryLimits {
    int maxEntries = 5000;
    qint64 maxBytes = 50 * 1024 * 1024;
};

// The history database: SQLite on a connection of its own, private to the
// user (mode 0600), in WAL mode so that a crash at any moment leaves it
// whole. Writes are queued and committed together a moment later, so a
// command never waits for the disk. When the file cannot be opened or
// written, the failure is reported once and the store stops working.
class HistoryStore : public QObject {
    Q_OBJECT
public:
    HistoryStore(const QString& path, HistoryLimits limits = {}, QObject* parent = nullptr);
    ~HistoryStore() override; // flushes what is queued

    // The database file in the user's data folder.
    static QString defaultPath();

    bool isWorking() const { return m_working; }
    const QString& path() const { return m_path; }
    // This run's identity (its drafts carry it).
    const QString& run() const { return m_run; }

    // Called once with the message of the first failure (at once, when
    // opening has failed already).
    void onFailure(std::function<void(const QString&)> report);

    void add(HistoryEntry entry);
    void saveDraft(const QString& tab, const QString& caption, const QString& text);
    void dropDraft(const QString& tab);
    // Commits what is queued now.
    void flush();

    // Newest first, at most limit, whose text contains filter (ASCII letters
    // without regard to case); text holds only its first 400 characters.
    QList<HistoryEntry> entries(const QString& filter = QString(), int limit = 1000);
    QString text(qint64 id);
    void remove(qint64 id);
    int count();

    // Drafts of runs that ended without their shutdown (no live process holds
    // their lock), oldest first.
    QList<HistoryDraft> orphanDrafts();
    // Removes the drafts of those runs (after they have been dealt with).
    void forgetRuns(const QStringList& runs);
    // This run's normal end: its drafts go and its lock is released.
    void endRun();

private:
    bool open();
    void fail(const QString& message);
    QString errorText(const QSqlError& error) const;
    void reportFailure();
    bool exec(const QString& sql);
    void enforceLimits();
    QString lockPath(const QString& run) const;

    QString m_path;
    QString m_connection;
    QString m_run;
    HistoryLimits m_limits;
    bool m_working = false;
    bool m_reported = false;
    QString m_failure;
    std::function<void(const QString&)> m_report;
    std::unique_ptr<QLockFile> m_lock;
    QList<HistoryEntry> m_pending;
    QHash<QString, HistoryDraft> m_drafts; // by tab
    QSet<QString> m_droppedDrafts;
    QTimer m_timer;
};
