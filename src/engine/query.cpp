/*
 * Runs a query's SQL on its database and serves the result as a dataset. Opening takes a cursor
 * from the driver connection, or from the live path, builds one Field per result column and reads
 * a first block of rows into the row store. Later blocks are read on demand by a grid, by counting
 * or by moving. Notifications go through notify and notifyAppended; while controls are disabled
 * these only record whether data changed or just the position moved, and EnableControls emits that
 * once. Driver calls are wrapped in noticingLoss, so a failure is reported to the database before
 * it is rethrown.
 */
#include "engine/query.h"

#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/liveselect.h"
#include "engine/serverwait.h"
#include "engine/transactionguard.h"
#include "engine/valuetext.h"
#include "platform/errors.h"
#include "platform/textcase.h"

Query::Query(QObject* parent) : QObject(parent), m_fieldDefs(this) {}

Query::~Query() {
    // Drops the cursor first, then unregisters from the database it was attached to in
    // setDatabase.
    m_cursor.reset();
    if (m_db)
        m_db->detach(this);
}

Database* Query::database() const {
    if (m_db)
        return m_db;
    // With no direct database, the name is looked up on each call; an empty name gives null
    // without a lookup.
    return m_databaseName.isEmpty() ? nullptr : Database::findByName(m_databaseName);
}

void Query::setDatabase(Database* db) {
    if (db == m_db)
        return;
    // Closing first resets the cursor, so an open result is never kept on a connection of the
    // previous database.
    Close();
    if (m_db)
        m_db->detach(this);
    m_db = db;
    if (m_db)
        m_db->attach(this);
}

void Query::setDatabaseName(const QString& name) {
    m_databaseName = name;
    // A directly set database whose name differs from the new one (ASCII, ignoring case) is
    // dropped, so database() falls back to the lookup by name.
    if (m_db && !TextCase::asciiEquals(m_db->DatabaseName(), name))
        setDatabase(nullptr);
}

void Query::databaseGone() {
    // Private and reachable by the friend Database; it clears the pointer without calling detach,
    // unlike setDatabase.
    m_cursor.reset();
    Close();
    m_db = nullptr;
}

Database& Query::requireDatabase() const {
    Database* db = database();
    if (!db)
        throw EngineError(QStringLiteral("Query %1: no database.").arg(objectName()));
    return *db;
}

void Query::setSQL(const QString& sql) {
    Close();
    m_sql = sql;
}

void Query::setActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

void Query::Open() {
    if (Active())
        return;
    // An already active query is left as it is; otherwise a failure while opening is reported
    // through noticingLoss.
    noticingLoss([this] { openNow(); });
}

// A failure that lost the server connection is noted on the database, which
// then closes its side (and this query with it).
void Query::noticingLoss(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        // m_db is null when the query only names its database; then nothing is noted, but the
        // exception still propagates.
        if (m_db)
            m_db->noteFailure();
        throw;
    }
}

void Query::openNow() {
    if (m_sql.trimmed().isEmpty())
        throw EngineError(QStringLiteral("No SQL statement available."));
    Database& db = requireDatabase();
    // A database found by name is attached on first use, so later calls and the database's closing
    // reach this query.
    if (!m_db)
        setDatabase(&db);
    DriverConnection& conn = db.connection();
    // The live mapping and the key are reset before opening, so a refused live open keeps no table
    // columns from an earlier result.
    m_live = false;
    m_liveColumns.clear();
    m_primaryKey.clear();
    if (m_requestLive) {
        openLive(conn);
    } else {
        m_cursor = conn.openCursor(m_sql);
    }
    m_columns = m_cursor->columns();
    // The store is sized to the column count before any row is read, and the fields come from the
    // same list, so field i is column i.
    m_store.reset(int(m_columns.size()));
    buildFields();
    m_state = dsBrowse;
    m_current = -1;
    m_dropped = false;
    m_readError.clear();
    // If the first block fails, the query is closed rather than left active on a half-read cursor;
    // Close also clears the read error that fetchBlock set.
    try {
        fetchBlock(firstBlock);
    } catch (...) {
        Close();
        throw;
    }
    // For example, 0 rows read gives m_current -1 and Eof true; 100 rows gives m_current 0 with
    // Bof true and Eof false.
    m_current = m_store.rowCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_current < 0;
    if (m_disabled)
        m_changedWhileDisabled = true;
    else
        emit dataSetChanged();
    notify(&Query::stateChanged, m_state);
}

void Query::buildFields() {
    m_fields.clear();
    m_fieldDefs.m_defs.clear();
    for (int i = 0; i < m_columns.size(); ++i) {
        const ColumnInfo& c = m_columns[i];
        m_fields.push_back(std::make_unique<Field>(this, i, c.name, c.shape));
        m_fieldDefs.m_defs.append(TFieldDef(c.name, c.shape.type, c.shape.size));
    }
}

void Query::Close() {
    // An open edit or insert is cancelled first, so an inserted placeholder row is removed and no
    // edit buffer survives the close.
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    const bool wasActive = Active();
    m_cursor.reset();
    m_readError.clear();
    m_store.reset(0);
    m_fields.clear();
    m_columns.clear();
    m_buffer.clear();
    m_original.clear();
    m_assigned.clear();
    m_live = false;
    m_current = -1;
    m_eof = m_bof = true;
    // Bookmarks share their row through a shared_ptr; setting each live one to -1 makes every
    // outstanding Bookmark invalid.
    for (auto& w : m_bookmarks)
        if (auto b = w.lock())
            *b = -1;
    m_bookmarks.clear();
    m_state = dsInactive;
    // Signals only when something was open, so closing an inactive query is silent.
    if (wasActive) {
        if (m_disabled)
            m_changedWhileDisabled = true;
        else
            emit dataSetChanged();
        notify(&Query::stateChanged, m_state);
    }
}

void Query::ExecSQL() {
    if (m_sql.trimmed().isEmpty())
        throw EngineError(QStringLiteral("No SQL statement available."));
    Database& db = requireDatabase();
    if (!m_db)
        setDatabase(&db);
    // m_rowsAffected is set only on success; after a throw it keeps the previous run's count.
    noticingLoss([&] { m_rowsAffected = db.connection().executeStatement(m_sql); });
}

std::optional<bool> Query::returnsRows() {
    // Empty SQL answers false without needing a database, whereas ExecSQL throws.
    if (m_sql.trimmed().isEmpty())
        return false;
    Database& db = requireDatabase();
    if (!m_db)
        setDatabase(&db);
    std::optional<bool> rows;
    noticingLoss([&] { rows = db.connection().returnsRows(m_sql); });
    return rows;
}

int Query::fetchBlock(int rows) {
    // No cursor, or one at its end, yields 0, so callers may loop until it returns 0.
    if (!m_cursor || m_cursor->atEnd())
        return 0;
    const int first = m_store.rowCount();
    int got = 0;
    // The error text is kept for readError and the rows already stored stay. For example, with 100
    // rows stored and a fetch of 256 that returns 40, rowsAppended(100, 139) is sent.
    try {
        noticingLoss([&] { got = m_cursor->fetch(rows, m_store); });
    } catch (const std::exception& e) {
        m_readError = errorMessage(e);
        throw;
    }
    if (got > 0)
        notifyAppended(first, first + got - 1);
    return got;
}

void Query::fetchAll() {
    while (m_cursor && !m_cursor->atEnd()) {
        // A failing block throws out of the loop; otherwise ServerWait is told the running total
        // after each block of 4096.
        fetchBlock(4096);
        ServerWait::current().rowsFetched(m_store.rowCount());
    }
}

bool Query::canFetchMore() const { return m_cursor && !m_cursor->atEnd(); }

int Query::fetchMore(int rows) { return fetchBlock(rows); }

bool Query::IsEmpty() {
    if (!Active())
        return true;
    // Reads at most one row to tell an unread result from an empty one, without reading the whole
    // result.
    if (m_store.rowCount() == 0)
        fetchBlock(1);
    return m_store.rowCount() == 0;
}

int Query::RecordCount() {
    if (!Active())
        return 0;
    // Counting reads every remaining row into the store.
    fetchAll();
    return m_store.rowCount();
}

Field* Query::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw EngineError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_fields[size_t(index)].get();
}

Field* Query::FindField(const QString& name) const {
    for (const auto& f : m_fields)
        if (TextCase::asciiEquals(f->FieldName(), name))
            return f.get();
    return nullptr;
}

Field* Query::FieldByName(const QString& name) const {
    Field* f = FindField(name);
    if (!f)
        throw EngineError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
    return f;
}

void Query::DisableControls() { ++m_disabled; }

void Query::EnableControls() {
    // Calls nest: only the call that brings the count back to zero emits, and an unmatched call at
    // zero does nothing.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    const bool changed = m_changedWhileDisabled;
    const bool moved = m_movedWhileDisabled;
    m_changedWhileDisabled = m_movedWhileDisabled = false;
    // A walk over the records that changed nothing but the position tells
    // the controls where it ended, so they keep their layout.
    if (changed) {
        emit dataSetChanged();
    } else if (moved) {
        emit currentChanged(m_current);
        emit stateChanged(m_state);
    }
}

void Query::notify(void (Query::*signal)(int), int arg) {
    // Comparing signal pointers tells a position move (currentChanged, stateChanged) from a data
    // change, which decides what EnableControls emits later.
    if (!m_disabled)
        emit(this->*signal)(arg);
    else if (signal == &Query::currentChanged || signal == &Query::stateChanged)
        m_movedWhileDisabled = true;
    else
        m_changedWhileDisabled = true;
}

void Query::notifyAppended(int first, int last) {
    if (m_disabled)
        m_changedWhileDisabled = true;
    else
        emit rowsAppended(first, last);
}

void Query::setState(DataSetState s) {
    if (s == m_state)
        return;
    m_state = s;
    notify(&Query::stateChanged, s);
}

// Cells --------------------------------------------------------------------

bool Query::cellIsNull(int column) const {
    // While editing or inserting, the current record's cells come from m_buffer, where nullopt
    // means NULL. Post and Cancel clear the buffer just before leaving the state, and in that
    // moment the store is read instead.
    if ((m_state == dsEdit || m_state == dsInsert) && !m_buffer.empty())
        return !m_buffer[size_t(column)].has_value();
    if (m_current < 0)
        return true;
    return m_store.isNull(m_current, column);
}

QByteArrayView Query::cellBytes(int column) const {
    if ((m_state == dsEdit || m_state == dsInsert) && !m_buffer.empty()) {
        const auto& v = m_buffer[size_t(column)];
        return v ? QByteArrayView(*v) : QByteArrayView();
    }
    if (m_current < 0)
        return {};
    return m_store.cell(m_current, column);
}

bool Query::isNull(int row, int column) const {
    // Only the current row can differ from the store while editing; every other row is read
    // straight from it.
    if (row == m_current && (m_state == dsEdit || m_state == dsInsert))
        return cellIsNull(column);
    return m_store.isNull(row, column);
}

QVariant Query::value(int row, int column) const {
    if (isNull(row, column))
        return {};
    // cellBytes itself falls back to the store outside edit and insert, so here it yields the
    // edited bytes only while an edit is open.
    const QByteArrayView b =
        row == m_current && m_state != dsBrowse ? cellBytes(column) : m_store.cell(row, column);
    return typedValue(m_columns[column].shape.type, b);
}

QString Query::canonicalText(int row, int column) const {
    if (isNull(row, column))
        return {};
    const QByteArrayView b =
        row == m_current && m_state != dsBrowse ? cellBytes(column) : m_store.cell(row, column);
    return QString::fromUtf8(b);
}

QString Query::text(int row, int column) const {
    if (isNull(row, column))
        return {};
    const QByteArrayView b =
        row == m_current && m_state != dsBrowse ? cellBytes(column) : m_store.cell(row, column);
    // Formatted by the display locale, unlike canonicalText, which returns the stored UTF-8
    // unchanged.
    return displayText(m_columns[column].shape.type, b, displayLocale());
}
