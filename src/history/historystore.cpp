/*
 * Keeps the SQL history and the drafts of modified tabs in a SQLite file, on a named connection of
 * its own. The constructor opens and sets up the file and takes a lock file named after a fresh
 * run id. add, saveDraft and dropDraft only queue in memory and start a one-second single-shot
 * timer; its timeout calls flush, which writes all queued work in one transaction and then trims
 * old entries. The readers flush first, so queued work reaches the file before they read. Any
 * failure goes through fail, which clears the queues, turns the store off and hands the first
 * message to the report callback once.
 */
#include "history/historystore.h"

#include "platform/folders.h"
#include "platform/writefailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <sqlite3.h>

namespace {

// Owner read and write only (0600), set on the database file before SQLite opens it.
constexpr QFileDevice::Permissions privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Turns filter into a LIKE pattern that matches it as a plain substring. The backslash is escaped
// first, so the escapes added for % and _ are not doubled, and the result is wrapped in %. For
// example a_b becomes %a\_b%, which entries() pairs with ESCAPE '\'.
QString escapedLike(const QString& filter) {
    QString s = filter;
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('%'), QLatin1String("\\%"));
    s.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + s + QLatin1Char('%');
}

// Times are stored as ISO text with milliseconds, the same format entries() and orphanDrafts()
// parse back.
QString isoTime(const QDateTime& t) { return t.toString(Qt::ISODateWithMs); }

} // namespace

// The run id is unique to each store. It names the SQL connection, so two stores in one process
// never share one, and it keys this run's drafts and lock file. A failed open leaves m_working
// false, which makes every later call a no-op.
HistoryStore::HistoryStore(const QString& path, HistoryLimits limits, QObject* parent)
    : QObject(parent), m_path(path), m_limits(limits) {
    m_run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_connection = QStringLiteral("vantelo-history-") + m_run;
    // Only the first change queued while the timer is idle starts it; later ones ride along, so
    // queued work is committed about a second after the first of them.
    m_timer.setSingleShot(true);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &HistoryStore::flush);
    m_working = open();
}

// Queued work is written before the connection is closed and removed. database() is called with
// open=false, so a connection whose open failed is not opened again here.
HistoryStore::~HistoryStore() {
    flush();
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString HistoryStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/vantelo/history.db");
}

// Each run has its own lock file next to the database, for example history.db.run-<id>.lock;
// orphanDrafts tests whether another run is alive by trying to take it.
QString HistoryStore::lockPath(const QString& run) const {
    return m_path + QStringLiteral(".run-") + run + QStringLiteral(".lock");
}

// SQLite calls a write that the system refused "disk I/O error"; the
// system's own reason (a file-size limit: "File too large") follows it.
QString HistoryStore::errorText(const QSqlError& error) const {
    const QString text = error.text();
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The Qt driver wraps its native handle in a QVariant whose type name is sqlite3* only for
    // SQLite; any other driver gets the plain message.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return text;
    sqlite3* sqlite = *static_cast<sqlite3* const*>(handle.constData());
    // Qt keeps SQLite's code for statements, not for a commit: the
    // connection tells it either way.
    const bool ioError = (error.nativeErrorCode().toInt() & 0xff) == SQLITE_IOERR ||
                         (sqlite && (sqlite3_errcode(sqlite) & 0xff) == SQLITE_IOERR);
    // Both codes are masked to their low byte, the primary result code, so extended I/O codes
    // count too. sqlite3_system_errno is the errno of the last failed system call, and 0 means
    // none was recorded, which leaves the text alone.
    const int reason = sqlite && ioError ? sqlite3_system_errno(sqlite) : 0;
    return reason ? text + QStringLiteral(" (") + systemErrorText(reason) + QLatin1Char(')') : text;
}

// Turns the store off for the rest of its life, since open runs only from the constructor. Queued
// entries and drafts are discarded, and only the first message is kept for the report.
void HistoryStore::fail(const QString& message) {
    m_working = false;
    m_pending.clear();
    m_drafts.clear();
    m_droppedDrafts.clear();
    m_timer.stop();
    if (m_failure.isEmpty())
        m_failure = message;
    reportFailure();
}

// A failure that happened before the callback was set, such as in open, is reported at once.
void HistoryStore::onFailure(std::function<void(const QString&)> report) {
    m_report = std::move(report);
    reportFailure();
}

// m_reported limits the report to one call, whether the failure or the callback comes first.
void HistoryStore::reportFailure() {
    if (m_reported || m_failure.isEmpty() || !m_report)
        return;
    m_reported = true;
    m_report(m_failure);
}

// Runs a statement without parameters; on failure the store is disabled with SQLite's message.
bool HistoryStore::exec(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (q.exec(sql))
        return true;
    fail(errorText(q.lastError()));
    return false;
}

// Steps run in order: folder, private file, connection, setup, write probe, then the lock. The
// first step that fails stops the store with its message.
bool HistoryStore::open() {
    const QFileInfo info(m_path);
    if (const QString failure = Folders::make(info.absolutePath()); !failure.isEmpty()) {
        fail(failure);
        return false;
    }
    // The file is created private before SQLite sees it; its WAL and shared
    // memory files take the same mode.
    if (!info.exists()) {
        QFile file(m_path);
        // errno is cleared so that writeFailureReason sees only the cause from this open.
        errno = 0;
        if (!file.open(QIODevice::WriteOnly)) {
            fail(writeFailureReason(file, errno) + QStringLiteral(": ") + m_path);
            return false;
        }
    }
    // Also narrows the mode of a file that already existed.
    QFile::setPermissions(m_path, privateMode);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // A statement waits up to 2000 ms for another connection's lock before it fails as busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open()) {
        fail(errorText(db.lastError()));
        return false;
    }
    m_working = true;
    const QString setup[] = {
        QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"),
        QStringLiteral("PRAGMA journal_mode=WAL"),
        QStringLiteral("PRAGMA synchronous=FULL"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS entries(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "at TEXT NOT NULL, origin INTEGER NOT NULL, alias TEXT, kind INTEGER, "
                       "username TEXT, elapsed_ms INTEGER, nrows INTEGER, more_rows INTEGER, "
                       "error TEXT, caption TEXT, text TEXT NOT NULL, size INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS drafts(run TEXT NOT NULL, tab TEXT NOT NULL, "
                       "caption TEXT, text TEXT NOT NULL, at TEXT NOT NULL, "
                       "PRIMARY KEY(run, tab))"),
    };
    // Stops at the first statement that fails; exec has already reported it.
    for (const QString& sql : setup)
        if (!exec(sql))
            return false;
    // A write that fails only on a full or read-only file shows here, not later.
    if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS probe(x)")) ||
        !exec(QStringLiteral("DROP TABLE probe")))
        return false;

    // tryLock(0) returns at once instead of waiting. The lock stays held until endRun or
    // destruction, and while it is held orphanDrafts in another process treats this run as alive.
    m_lock = std::make_unique<QLockFile>(lockPath(m_run));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        fail(QStringLiteral("Não foi possível criar ") + lockPath(m_run));
        return false;
    }
    return true;
}

// Only queues; the entry reaches the file on the next flush, whether that comes from the timer, a
// reader or the destructor.
void HistoryStore::add(HistoryEntry entry) {
    if (!m_working)
        return;
    m_pending.append(std::move(entry));
    if (!m_timer.isActive())
        m_timer.start();
}

// The tab's newest text replaces any draft queued for it and cancels a drop queued earlier, so the
// later call wins.
void HistoryStore::saveDraft(const QString& tab, const QString& caption, const QString& text) {
    if (!m_working)
        return;
    m_droppedDrafts.remove(tab);
    m_drafts.insert(tab, {m_run, tab, caption, text, QDateTime::currentDateTime()});
    if (!m_timer.isActive())
        m_timer.start();
}

// Forgets a queued save for the tab and queues a delete of its stored draft; a tab with no stored
// draft just deletes nothing.
void HistoryStore::dropDraft(const QString& tab) {
    if (!m_working)
        return;
    m_drafts.remove(tab);
    m_droppedDrafts.insert(tab);
    if (!m_timer.isActive())
        m_timer.start();
}

// Writes within one transaction in this order: new entries, deletes of dropped drafts, then saved
// drafts. saveDraft and dropDraft keep a tab in at most one of the two sets, so a delete and a
// save never meet for one tab. A failing statement rolls everything back and disables the store.
void HistoryStore::flush() {
    m_timer.stop();
    // With nothing queued, no transaction is opened and the limits are not checked.
    if (!m_working || (m_pending.isEmpty() && m_drafts.isEmpty() && m_droppedDrafts.isEmpty()))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        fail(errorText(db.lastError()));
        return;
    }
    QSqlQuery q(db);
    bool ok = true;
    // The message is built before the rollback, because errorText also reads the connection's last
    // SQLite code, which the rollback would replace.
    const auto failed = [&](QSqlQuery& query) {
        const QString message = errorText(query.lastError());
        db.rollback();
        fail(message);
        ok = false;
    };
    if (!m_pending.isEmpty()) {
        q.prepare(QStringLiteral(
            "INSERT INTO entries(at, origin, alias, kind, username, elapsed_ms, nrows, more_rows, "
            "error, caption, text, size) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (const HistoryEntry& e : std::as_const(m_pending)) {
            // size is the UTF-8 byte count, the unit of maxBytes: text "é" is one character but
            // size 2. An empty error is stored as NULL.
            const QList<QVariant> values = {isoTime(e.when),
                                            int(e.origin),
                                            e.alias,
                                            e.databaseKind,
                                            e.userName,
                                            e.elapsedMs,
                                            e.rows,
                                            e.moreRows ? 1 : 0,
                                            e.error.isEmpty() ? QVariant() : QVariant(e.error),
                                            e.caption,
                                            e.text,
                                            qint64(e.text.toUtf8().size())};
            // Values are bound by position, in the column order of the INSERT.
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values[i]);
            if (!q.exec()) {
                failed(q);
                return;
            }
        }
    }
    if (!m_droppedDrafts.isEmpty()) {
        q.prepare(QStringLiteral("DELETE FROM drafts WHERE run = ? AND tab = ?"));
        // Only this run's rows are deleted; drafts of other runs are left to orphanDrafts and
        // forgetRuns.
        for (const QString& tab : std::as_const(m_droppedDrafts)) {
            q.bindValue(0, m_run);
            q.bindValue(1, tab);
            if (!q.exec()) {
                failed(q);
                return;
            }
        }
    }
    if (!m_drafts.isEmpty()) {
        q.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO drafts(run, tab, caption, text, at) VALUES(?,?,?,?,?)"));
        // INSERT OR REPLACE on the (run, tab) key overwrites the tab's earlier draft.
        for (const HistoryDraft& d : std::as_const(m_drafts)) {
            q.bindValue(0, d.run);
            q.bindValue(1, d.tab);
            q.bindValue(2, d.caption);
            q.bindValue(3, d.text);
            q.bindValue(4, isoTime(d.when));
            if (!q.exec()) {
                failed(q);
                return;
            }
        }
    }
    // The queues are emptied before the commit; if the commit fails, fail stops the store anyway.
    const bool added = !m_pending.isEmpty();
    m_pending.clear();
    m_drafts.clear();
    m_droppedDrafts.clear();
    if (!db.commit()) {
        fail(errorText(db.lastError()));
        return;
    }
    // Trimming runs only after new entries, in statements outside this transaction.
    if (ok && added)
        enforceLimits();
}

// The newest entries are kept: at most maxEntries, and no more text than
// maxBytes (the newest entry stays, however long).
void HistoryStore::enforceLimits() {
    // First pass: keeps the maxEntries highest ids, which AUTOINCREMENT makes the newest.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("DELETE FROM entries WHERE id NOT IN "
                             "(SELECT id FROM entries ORDER BY id DESC LIMIT ?)"));
    q.bindValue(0, m_limits.maxEntries);
    bool deleted = false;
    if (!q.exec())
        return fail(errorText(q.lastError()));
    deleted = q.numRowsAffected() > 0;
    // Second pass: adds up size from the newest down and deletes each entry whose running total is
    // above maxBytes, except the newest. Sizes 30, 40 and 50, newest first, with maxBytes 60 give
    // totals 30, 70 and 120, so only the newest stays.
    q.prepare(QStringLiteral(
        "DELETE FROM entries WHERE id < (SELECT max(id) FROM entries) AND id IN "
        "(SELECT id FROM (SELECT id, SUM(size) OVER (ORDER BY id DESC) AS acc FROM entries) "
        "WHERE acc > ?)"));
    q.bindValue(0, m_limits.maxBytes);
    if (!q.exec())
        return fail(errorText(q.lastError()));
    deleted = deleted || q.numRowsAffected() > 0;
    // Freed pages are handed back to the file only when a row was deleted.
    if (deleted)
        exec(QStringLiteral("PRAGMA incremental_vacuum"));
}

// Flushes first so that queued entries show, and returns an empty list once the store has failed.
QList<HistoryEntry> HistoryStore::entries(const QString& filter, int limit) {
    flush();
    QList<HistoryEntry> list;
    if (!m_working)
        return list;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Forward-only, so rows already read are not cached.
    q.setForwardOnly(true);
    QString sql = QStringLiteral(
        "SELECT id, at, origin, alias, kind, username, elapsed_ms, nrows, more_rows, error, "
        "caption, substr(text, 1, 400) FROM entries");
    if (!filter.isEmpty())
        sql += QStringLiteral(" WHERE text LIKE ? ESCAPE '\\'");
    sql += QStringLiteral(" ORDER BY id DESC LIMIT ?");
    q.prepare(sql);
    // With a filter the LIKE pattern takes parameter 0 and the limit 1; without one the limit is
    // 0.
    int i = 0;
    if (!filter.isEmpty())
        q.bindValue(i++, escapedLike(filter));
    q.bindValue(i, limit);
    if (!q.exec()) {
        fail(errorText(q.lastError()));
        return list;
    }
    while (q.next()) {
        HistoryEntry e;
        e.id = q.value(0).toLongLong();
        // Parses the ISO text written by isoTime; origin is cast back from its stored integer.
        e.when = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs);
        e.origin = HistoryEntry::Origin(q.value(2).toInt());
        e.alias = q.value(3).toString();
        e.databaseKind = q.value(4).toInt();
        e.userName = q.value(5).toString();
        e.elapsedMs = q.value(6).toLongLong();
        e.rows = q.value(7).toLongLong();
        e.moreRows = q.value(8).toInt() != 0;
        e.error = q.value(9).toString();
        e.caption = q.value(10).toString();
        e.text = q.value(11).toString();
        list.append(e);
    }
    return list;
}

// Returns the whole text, which entries() shortens; it is empty when the id is unknown or the
// store has failed.
QString HistoryStore::text(qint64 id) {
    flush();
    if (!m_working)
        return QString();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT text FROM entries WHERE id = ?"));
    q.bindValue(0, id);
    if (!q.exec()) {
        fail(errorText(q.lastError()));
        return QString();
    }
    return q.next() ? q.value(0).toString() : QString();
}

// Deleting an unknown id changes nothing.
void HistoryStore::remove(qint64 id) {
    flush();
    if (!m_working)
        return;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("DELETE FROM entries WHERE id = ?"));
    q.bindValue(0, id);
    if (!q.exec())
        fail(errorText(q.lastError()));
}

// A failed count returns 0 without disabling the store, unlike the other readers.
int HistoryStore::count() {
    flush();
    if (!m_working)
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT count(*) FROM entries")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

// Tests each other run's lock once and keeps the result in dead, then returns every draft of a run
// whose lock could be taken. The lock is released right away, and the file is left for forgetRuns
// to delete.
QList<HistoryDraft> HistoryStore::orphanDrafts() {
    flush();
    QList<HistoryDraft> list;
    if (!m_working)
        return list;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT run, tab, caption, text, at FROM drafts WHERE run <> ? "
                             "ORDER BY at, rowid"));
    q.bindValue(0, m_run);
    if (!q.exec()) {
        fail(errorText(q.lastError()));
        return list;
    }
    QHash<QString, bool> dead;
    while (q.next()) {
        const QString run = q.value(0).toString();
        if (!dead.contains(run)) {
            // A run whose lock can be taken has no live process behind it.
            QLockFile lock(lockPath(run));
            lock.setStaleLockTime(0);
            const bool free = lock.tryLock(0);
            if (free)
                lock.unlock();
            dead.insert(run, free);
        }
        if (dead.value(run))
            list.append({run, q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         QDateTime::fromString(q.value(4).toString(), Qt::ISODateWithMs)});
    }
    return list;
}

// Deletes every draft of each listed run, then its lock file; stops at the first delete that
// fails.
void HistoryStore::forgetRuns(const QStringList& runs) {
    if (!m_working)
        return;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("DELETE FROM drafts WHERE run = ?"));
    for (const QString& run : runs) {
        q.bindValue(0, run);
        if (!q.exec())
            return fail(errorText(q.lastError()));
        QFile::remove(lockPath(run));
    }
}

// This run's queued drafts are discarded before the flush, so only entries are written. Its stored
// drafts are then deleted, leaving none for a later run to recover. The lock is released even when
// the store has failed.
void HistoryStore::endRun() {
    if (m_working) {
        m_drafts.clear();
        m_droppedDrafts.clear();
        flush();
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(QStringLiteral("DELETE FROM drafts WHERE run = ?"));
        q.bindValue(0, m_run);
        if (!q.exec())
            fail(errorText(q.lastError()));
    }
    if (m_lock)
        m_lock->unlock();
}
