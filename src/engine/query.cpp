#include "engine/query.h"

#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/liveselect.h"
#include "engine/serverwait.h"
#include "engine/transactionguard.h"
#include "engine/valuetext.h"
#include "platform/textcase.h"

namespace {
// Rows read when a result opens: enough for a first screen.
constexpr int firstBlock = 100;
// Rows a forward-only result holds at a time.
constexpr int forwardBlock = 1024;
} // namespace

Query::Query(QObject* parent) : QObject(parent), m_fieldDefs(this) {}

Query::~Query() {
    m_cursor.reset();
    if (m_db)
        m_db->detach(this);
}

Database* Query::database() const {
    if (m_db)
        return m_db;
    return m_databaseName.isEmpty() ? nullptr : Database::findByName(m_databaseName);
}

void Query::setDatabase(Database* db) {
    if (db == m_db)
        return;
    Close();
    if (m_db)
        m_db->detach(this);
    m_db = db;
    if (m_db)
        m_db->attach(this);
}

void Query::setDatabaseName(const QString& name) {
    m_databaseName = name;
    if (m_db && !TextCase::asciiEquals(m_db->DatabaseName(), name))
        setDatabase(nullptr);
}

void Query::databaseGone() {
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
    noticingLoss([this] { openNow(); });
}

// A failure that lost the server connection is noted on the database, which
// then closes its side (and this query with it).
template <typename Work> void Query::noticingLoss(Work work) {
    try {
        work();
    } catch (...) {
        if (m_db)
            m_db->noteFailure();
        throw;
    }
}

void Query::openNow() {
    if (m_sql.trimmed().isEmpty())
        throw EngineError(QStringLiteral("No SQL statement available."));
    Database& db = requireDatabase();
    if (!m_db)
        setDatabase(&db);
    DriverConnection& conn = db.connection();
    m_live = false;
    m_liveColumns.clear();
    m_primaryKey.clear();
    if (m_requestLive) {
        openLive(conn);
    } else {
        m_cursor = conn.openCursor(m_sql);
    }
    m_columns = m_cursor->columns();
    m_store.reset(int(m_columns.size()));
    buildFields();
    m_state = dsBrowse;
    m_current = -1;
    m_dropped = false;
    try {
        fetchBlock(firstBlock);
    } catch (...) {
        Close();
        throw;
    }
    m_current = m_store.rowCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_current < 0;
    if (m_disabled)
        m_changedWhileDisabled = true;
    else
        emit dataSetChanged();
    notify(&Query::stateChanged, m_state);
}

void Query::openLive(DriverConnection& conn) {
    const LiveSelect shape = LiveSelect::parse(m_sql);
    if (!shape.ok)
        throw LiveRefused(shape.reason);
    const TableMeta meta = conn.describeTable(shape.table, 0);
    if (!meta.exists)
        throw LiveRefused(QStringLiteral("Table %1 does not exist.").arg(shape.table));
    if (!meta.isBaseTable)
        throw LiveRefused(
            QStringLiteral("%1 is a view: a live result needs a base table.").arg(shape.table));
    // Refused before anything runs where the server tells the columns ahead.
    if (const auto described = conn.describeColumns(m_sql))
        mapLiveColumns(shape, meta, *described);
    if (m_beforeLiveRead)
        m_beforeLiveRead();
    m_cursor = conn.openCursor(m_sql);
    try {
        mapLiveColumns(shape, meta, m_cursor->columns());
    } catch (...) {
        m_cursor.reset();
        throw;
    }
    m_live = true;
    m_liveTable = meta.qualifiedName;
    m_primaryKey = meta.primaryKey;
}

void Query::mapLiveColumns(const LiveSelect& shape, const TableMeta& meta,
                           const QList<ColumnInfo>& cols) {
    QStringList names;
    if (meta.oid != 0) {
        // PostgreSQL tells the table and attribute of every column.
        for (const ColumnInfo& c : cols) {
            const int at = int(meta.columnNumbers.indexOf(c.tableColumn));
            if (c.tableOid != meta.oid || at < 0)
                throw LiveRefused(QStringLiteral("A live result needs a SELECT of plain columns "
                                                 "from one base table; column %1 is computed.")
                                      .arg(c.name));
            names.append(meta.columns[at]);
        }
    } else {
        for (const LiveSelect::Item& item : shape.items) {
            if (item.star) {
                names += meta.columns;
                continue;
            }
            QString found;
            for (const QString& c : meta.columns)
                if (c.compare(item.column, Qt::CaseInsensitive) == 0)
                    found = c;
            if (found.isEmpty())
                throw LiveRefused(QStringLiteral("Column %1 is not a column of %2.")
                                      .arg(item.column, shape.table));
            names.append(found);
        }
        if (names.size() != cols.size())
            throw LiveRefused(
                QStringLiteral("The columns of the live result do not match table %1.")
                    .arg(shape.table));
    }
    m_liveColumns = names;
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
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    const bool wasActive = Active();
    m_cursor.reset();
    m_store.reset(0);
    m_fields.clear();
    m_columns.clear();
    m_buffer.clear();
    m_original.clear();
    m_assigned.clear();
    m_live = false;
    m_current = -1;
    m_eof = m_bof = true;
    for (auto& w : m_bookmarks)
        if (auto b = w.lock())
            *b = -1;
    m_bookmarks.clear();
    m_state = dsInactive;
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
    noticingLoss([&] { m_rowsAffected = db.connection().executeStatement(m_sql); });
}

std::optional<bool> Query::returnsRows() {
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
    if (!m_cursor || m_cursor->atEnd())
        return 0;
    const int first = m_store.rowCount();
    int got = 0;
    noticingLoss([&] { got = m_cursor->fetch(rows, m_store); });
    if (got > 0)
        notifyAppended(first, first + got - 1);
    return got;
}

void Query::fetchAll() {
    while (m_cursor && !m_cursor->atEnd()) {
        fetchBlock(4096);
        ServerWait::current().rowsFetched(m_store.rowCount());
    }
}

bool Query::canFetchMore() const { return m_cursor && !m_cursor->atEnd(); }

int Query::fetchMore(int rows) { return fetchBlock(rows); }

bool Query::IsEmpty() {
    if (!Active())
        return true;
    if (m_store.rowCount() == 0)
        fetchBlock(1);
    return m_store.rowCount() == 0;
}

int Query::RecordCount() {
    if (!Active())
        return 0;
    fetchAll();
    return m_store.rowCount();
}

void Query::moveCurrent(int row) {
    if (row == m_current)
        return;
    m_current = row;
    notify(&Query::currentChanged, row);
}

void Query::First() {
    checkBrowseMode();
    if (m_dropped && Active()) {
        Close();
        Open();
    }
    m_bof = true;
    m_eof = m_store.rowCount() == 0;
    moveCurrent(m_eof ? -1 : 0);
}

void Query::Next() {
    checkBrowseMode();
    if (!Active())
        return;
    if (m_current + 1 >= m_store.rowCount()) {
        if (m_uniDirectional && m_current >= 0 && canFetchMore()) {
            m_store.clearRows();
            m_current = -1;
            m_dropped = true;
        }
        fetchBlock(m_uniDirectional ? forwardBlock : firstBlock);
    }
    if (m_current + 1 < m_store.rowCount()) {
        moveCurrent(m_current + 1);
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void Query::Prior() {
    checkBrowseMode();
    m_eof = false;
    if (m_current > 0)
        moveCurrent(m_current - 1);
    else
        m_bof = true;
}

void Query::Last() {
    checkBrowseMode();
    fetchAll();
    m_eof = true;
    m_bof = m_store.rowCount() == 0;
    moveCurrent(m_store.rowCount() - 1);
}

void Query::setCurrentRow(int row) {
    checkBrowseMode();
    while (row >= m_store.rowCount() && canFetchMore())
        fetchBlock(firstBlock);
    if (row < 0 || row >= m_store.rowCount())
        return;
    m_bof = m_eof = false;
    moveCurrent(row);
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

Bookmark Query::GetBookmark() {
    Bookmark b;
    if (m_current < 0)
        return b;
    b.m_row = std::make_shared<int>(m_current);
    m_bookmarks.push_back(b.m_row);
    return b;
}

void Query::GotoBookmark(const Bookmark& b) {
    if (!b.isValid() || *b.m_row >= m_store.rowCount())
        throw EngineError(QStringLiteral("Record not found"));
    checkBrowseMode();
    m_bof = m_eof = false;
    moveCurrent(*b.m_row);
}

void Query::FreeBookmark(Bookmark& b) {
    std::erase_if(m_bookmarks,
                  [&](const std::weak_ptr<int>& w) { return w.expired() || w.lock() == b.m_row; });
    b.m_row.reset();
}

void Query::shiftBookmarks(int row, int delta) {
    std::erase_if(m_bookmarks, [](const std::weak_ptr<int>& w) { return w.expired(); });
    for (auto& w : m_bookmarks) {
        auto b = w.lock();
        if (delta > 0 && *b >= row)
            *b += delta;
        else if (delta < 0 && *b == row)
            *b = -1;
        else if (delta < 0 && *b > row)
            *b += delta;
    }
}

void Query::DisableControls() { ++m_disabled; }

void Query::EnableControls() {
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
    if (row == m_current && (m_state == dsEdit || m_state == dsInsert))
        return cellIsNull(column);
    return m_store.isNull(row, column);
}

QVariant Query::value(int row, int column) const {
    if (isNull(row, column))
        return {};
    const QByteArrayView b =
        row == m_current && m_state != dsBrowse ? cellBytes(column) : m_store.cell(row, column);
    return typedValue(m_columns[column].shape.type, b);
}

QString Query::text(int row, int column) const {
    if (isNull(row, column))
        return {};
    const QByteArrayView b =
        row == m_current && m_state != dsBrowse ? cellBytes(column) : m_store.cell(row, column);
    return displayText(m_columns[column].shape.type, b, displayLocale());
}

// Editing -------------------------------------------------------------------

void Query::requireLive() const {
    if (!Active())
        throw EngineError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (!m_live)
        throw EngineError(QStringLiteral("Cannot modify a read-only dataset"));
}

void Query::requireEditing() const {
    if (m_state != dsEdit && m_state != dsInsert)
        throw EngineError(QStringLiteral("Dataset not in edit or insert mode"));
}

bool Query::Modified() const {
    return std::any_of(m_assigned.begin(), m_assigned.end(), [](bool b) { return b; });
}

void Query::checkBrowseMode() {
    if (m_state == dsEdit || m_state == dsInsert) {
        if (Modified())
            Post();
        else
            Cancel();
    }
}

std::vector<std::optional<QByteArray>> Query::rowValues(int row) const {
    std::vector<std::optional<QByteArray>> v(size_t(m_store.columnCount()));
    for (int c = 0; c < m_store.columnCount(); ++c)
        if (!m_store.isNull(row, c))
            v[size_t(c)] = m_store.cell(row, c).toByteArray();
    return v;
}

void Query::storeRow(int row, const std::vector<std::optional<QByteArray>>& values, bool insert) {
    std::vector<CellRef> cells(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        cells[i] = values[i] ? CellRef::of(*values[i]) : CellRef::null();
    if (insert)
        m_store.insertRow(row, cells.data());
    else
        m_store.replaceRow(row, cells.data());
}

void Query::Edit() {
    requireLive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (IsEmpty()) {
        Insert();
        return;
    }
    m_original = rowValues(m_current);
    m_buffer = m_original;
    m_assigned.assign(m_buffer.size(), false);
    setState(dsEdit);
}

void Query::Insert() {
    requireLive();
    checkBrowseMode();
    const int row = m_current < 0 ? 0 : m_current;
    m_buffer.assign(size_t(m_columns.size()), std::nullopt);
    m_original = m_buffer;
    m_assigned.assign(m_buffer.size(), false);
    storeRow(row, m_buffer, true);
    shiftBookmarks(row, 1);
    m_current = row;
    m_eof = m_bof = false;
    notify(&Query::rowInserted, row);
    setState(dsInsert);
    notify(&Query::currentChanged, row);
}

void Query::Append() {
    requireLive();
    checkBrowseMode();
    fetchAll();
    m_current = m_store.rowCount();
    Insert();
}

void Query::setCell(int column, std::optional<QByteArray> value) {
    requireEditing();
    m_buffer[size_t(column)] = std::move(value);
    m_assigned[size_t(column)] =
        m_buffer[size_t(column)] != m_original[size_t(column)] || m_state == dsInsert;
    notify(&Query::rowChanged, m_current);
}

void Query::Cancel() {
    if (m_state == dsInsert) {
        const int row = m_current;
        m_store.removeRow(row);
        shiftBookmarks(row, -1);
        m_buffer.clear();
        m_assigned.clear();
        m_state = dsBrowse;
        notify(&Query::rowRemoved, row);
        m_current = std::min(row, m_store.rowCount() - 1);
        m_eof = m_current < 0;
        notify(&Query::currentChanged, m_current);
        notify(&Query::stateChanged, m_state);
        return;
    }
    if (m_state != dsEdit)
        return;
    m_buffer.clear();
    m_assigned.clear();
    setState(dsBrowse);
    notify(&Query::rowChanged, m_current);
}

void Query::Post() {
    if (m_state == dsEdit) {
        if (Modified())
            postEdit();
    } else if (m_state == dsInsert) {
        postInsert();
    } else {
        return;
    }
    m_buffer.clear();
    m_assigned.clear();
    setState(dsBrowse);
    notify(&Query::rowChanged, m_current);
}

QList<int> Query::locateColumns() const {
    QList<int> key;
    for (const QString& k : m_primaryKey) {
        const int at = int(m_liveColumns.indexOf(k));
        if (at < 0)
            return QList<int>(); // key not in the result: all values then
        key.append(at);
    }
    return key;
}

// Located by the key, a row must also still hold the original values of the
// columns the update changes, so another user's change to them meanwhile is
// not overwritten without a word.
QString Query::whereClause(DriverConnection& conn,
                           const std::vector<std::optional<QByteArray>>& row, QList<Param>& params,
                           const QList<int>& changed) const {
    QList<int> cols = locateColumns();
    if (cols.isEmpty()) {
        for (int i = 0; i < m_liveColumns.size(); ++i)
            cols.append(i);
    } else {
        for (int c : changed)
            if (!cols.contains(c))
                cols.append(c);
    }
    QStringList parts;
    for (int c : cols) {
        const QString name = conn.quoteIdentifier(m_liveColumns[c]);
        if (!row[size_t(c)]) {
            parts.append(name + QStringLiteral(" IS NULL"));
            continue;
        }
        params.append({row[size_t(c)], m_columns[c].shape.type});
        parts.append(name + QStringLiteral(" = ") + conn.placeholder(int(params.size())));
    }
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// Runs one write inside a savepoint (or a transaction of its own when none
// is open), so a statement that touches no row or several rows is undone.
qint64 Query::runGuarded(DriverConnection& conn, const QString& sql, const QList<Param>& params,
                         RowStore* returned, const char* verb) {
    qint64 n = 0;
    noticingLoss([&] {
        TransactionGuard guard(conn, requireDatabase().TransIsolation(),
                               QStringLiteral("vantelo_post"));
        n = conn.executeParams(sql, params, returned);
        if (n == 1)
            guard.commit();
    });
    if (n == 0)
        throw EngineError(QStringLiteral("O registro não foi %1: outro usuário o alterou ou "
                                         "excluiu em %2 depois que ele foi lido.")
                              .arg(QString::fromUtf8(verb), m_liveTable));
    if (n != 1)
        throw EngineError(QStringLiteral("O registro não foi %1: %2 registros de %3 correspondem "
                                         "a ele; nada foi alterado.")
                              .arg(QString::fromUtf8(verb))
                              .arg(n)
                              .arg(m_liveTable));
    return n;
}

void Query::postEdit() {
    DriverConnection& conn = requireDatabase().connection();
    QList<Param> params;
    QStringList sets;
    QList<int> changed;
    for (size_t c = 0; c < m_buffer.size(); ++c) {
        if (!m_assigned[c])
            continue;
        changed.append(int(c));
        params.append({m_buffer[c], m_columns[int(c)].shape.type});
        sets.append(conn.quoteIdentifier(m_liveColumns[int(c)]) + QStringLiteral(" = ") +
                    conn.placeholder(int(params.size())));
    }
    QString sql = QStringLiteral("UPDATE ") + m_liveTable + QStringLiteral(" SET ") +
                  sets.join(QStringLiteral(", ")) + whereClause(conn, m_original, params, changed);
    RowStore returned(int(m_columns.size()));
    if (conn.supportsReturning())
        sql += QStringLiteral(" RETURNING ") + [&] {
            QStringList q;
            for (const QString& c : m_liveColumns)
                q.append(conn.quoteIdentifier(c));
            return q.join(QStringLiteral(", "));
        }();
    runGuarded(conn, sql, params, conn.supportsReturning() ? &returned : nullptr, "alterado");
    storeRow(m_current, returned.rowCount() == 1 ? [&] {
        std::vector<std::optional<QByteArray>> v(size_t(returned.columnCount()));
        for (int c = 0; c < returned.columnCount(); ++c)
            if (!returned.isNull(0, c))
                v[size_t(c)] = returned.cell(0, c).toByteArray();
        return v;
    }() : m_buffer, false);
}

void Query::postInsert() {
    DriverConnection& conn = requireDatabase().connection();
    QList<Param> params;
    QStringList cols, marks;
    for (size_t c = 0; c < m_buffer.size(); ++c) {
        if (!m_assigned[c])
            continue;
        params.append({m_buffer[c], m_columns[int(c)].shape.type});
        cols.append(conn.quoteIdentifier(m_liveColumns[int(c)]));
        marks.append(conn.placeholder(int(params.size())));
    }
    QString sql = QStringLiteral("INSERT INTO ") + m_liveTable;
    if (cols.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    RowStore returned(int(m_columns.size()));
    if (conn.supportsReturning()) {
        QStringList q;
        for (const QString& c : m_liveColumns)
            q.append(conn.quoteIdentifier(c));
        sql += QStringLiteral(" RETURNING ") + q.join(QStringLiteral(", "));
    }
    runGuarded(conn, sql, params, conn.supportsReturning() ? &returned : nullptr, "incluído");
    if (returned.rowCount() == 1) {
        std::vector<std::optional<QByteArray>> v(size_t(returned.columnCount()));
        for (int c = 0; c < returned.columnCount(); ++c)
            if (!returned.isNull(0, c))
                v[size_t(c)] = returned.cell(0, c).toByteArray();
        storeRow(m_current, v, false);
    } else {
        storeRow(m_current, m_buffer, false);
    }
}

void Query::Delete() {
    requireLive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_state == dsEdit)
        Cancel();
    if (IsEmpty())
        throw EngineError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    DriverConnection& conn = requireDatabase().connection();
    QList<Param> params;
    const QString sql = QStringLiteral("DELETE FROM ") + m_liveTable +
                        whereClause(conn, rowValues(m_current), params);
    runGuarded(conn, sql, params, nullptr, "excluído");
    const int row = m_current;
    m_store.removeRow(row);
    shiftBookmarks(row, -1);
    notify(&Query::rowRemoved, row);
    if (row >= m_store.rowCount())
        fetchBlock(1);
    m_current = std::min(row, m_store.rowCount() - 1);
    m_eof = m_current < 0;
    notify(&Query::currentChanged, m_current);
}
