// Live results: what a result needs to open live, and editing its rows
// back into the table.
#include "engine/query.h"

#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/liveselect.h"
#include "engine/serverwait.h"
#include "engine/transactionguard.h"
#include "engine/valuetext.h"
#include "platform/textcase.h"

// Each check that fails throws LiveRefused. The SELECT must parse into a LiveSelect, its table
// must exist and be a base table, and its columns must map onto table columns. The statement runs
// only after these checks and after the owner's hook.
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
    if (requireDatabase().capabilities().describe)
        if (const auto described = conn.describeColumns(m_sql))
            mapLiveColumns(shape, meta, *described);
    if (m_beforeLiveRead)
        m_beforeLiveRead();
    m_cursor = conn.openCursor(m_sql);
    // The mapping is checked again on the real cursor's columns; on refusal the cursor is reset,
    // so none stays open while the exception propagates.
    try {
        mapLiveColumns(shape, meta, m_cursor->columns());
    } catch (...) {
        m_cursor.reset();
        throw;
    }
    // Only now is the result marked live, with the qualified table name and the key that every
    // later write uses.
    m_live = true;
    m_liveTable = meta.qualifiedName;
    m_primaryKey = meta.primaryKey;
}

void Query::mapLiveColumns(const LiveSelect& shape, const TableMeta& meta,
                           const QList<ColumnInfo>& cols) {
    QStringList names;
    // A nonzero oid means the driver reports each column's source table and attribute, so columns
    // are matched exactly; otherwise they come from the parsed select list.
    if (meta.oid != 0) {
        // PostgreSQL tells the table and attribute of every column.
        for (const ColumnInfo& c : cols) {
            // A result column whose oid differs from the table's, or whose attribute is not listed
            // in columnNumbers, is refused; otherwise it takes the table column name at that
            // index.
            const int at = int(meta.columnNumbers.indexOf(c.tableColumn));
            if (c.tableOid != meta.oid || at < 0)
                throw LiveRefused(QStringLiteral("A live result needs a SELECT of plain columns "
                                                 "from one base table; column %1 is computed.")
                                      .arg(c.name));
            names.append(meta.columns[at]);
        }
    } else {
        // A star adds all table columns in table order. A named item is matched ignoring case and
        // takes the table's own spelling; where two table columns match, the later one is kept.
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
        // Guards against the parse and the result disagreeing. For example, on a 3-column table,
        // SELECT *, a gives 4 names, and the result must then have exactly 4 columns.
        if (names.size() != cols.size())
            throw LiveRefused(
                QStringLiteral("The columns of the live result do not match table %1.")
                    .arg(shape.table));
    }
    m_liveColumns = names;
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
    // True when any column was assigned since the edit or insert began; the flags are cleared by
    // Post and Cancel, so it is false in browse.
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
    // Copies the stored row into owned byte arrays, with nullopt for NULL, so the values outlive
    // later changes to the store.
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
    // Editing an empty result becomes an insert, so there is always a record to edit.
    if (IsEmpty()) {
        Insert();
        return;
    }
    // The original values are kept beside the buffer: setCell compares against them, and the
    // UPDATE's WHERE matches on them.
    m_original = rowValues(m_current);
    m_buffer = m_original;
    m_assigned.assign(m_buffer.size(), false);
    setState(dsEdit);
}

void Query::Insert() {
    requireLive();
    // An open edit is posted or cancelled first; a failing post throws before anything is
    // inserted.
    checkBrowseMode();
    // The all-NULL placeholder row is stored at the current position, or at 0 on an empty result,
    // and bookmarks are shifted to follow their rows.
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
    // All rows are read first so that m_current can sit one past the last. For example, with 250
    // rows in all, Insert stores the new row at index 250.
    fetchAll();
    m_current = m_store.rowCount();
    Insert();
}

void Query::setCell(int column, std::optional<QByteArray> value) {
    requireEditing();
    m_buffer[size_t(column)] = std::move(value);
    // In an insert every assigned column counts, even a NULL, so it is written explicitly. In an
    // edit a column counts only while it differs from its original, so setting it back unmarks it.
    m_assigned[size_t(column)] =
        m_buffer[size_t(column)] != m_original[size_t(column)] || m_state == dsInsert;
    notify(&Query::rowChanged, m_current);
}

void Query::Cancel() {
    // Removes the placeholder and moves the current row onto the next row, or onto the new last
    // row. For example, an insert at 10 in 10 rows, once cancelled, leaves current at 9.
    if (m_state == dsInsert) {
        const int row = m_current;
        m_store.removeRow(row);
        shiftBookmarks(row, -1);
        m_buffer.clear();
        m_assigned.clear();
        // The state is set directly rather than through setState, so rowRemoved goes out before
        // currentChanged and stateChanged.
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
    // An unmodified edit writes nothing but still leaves edit mode, while an insert is always
    // written, as DEFAULT VALUES when nothing was assigned.
    if (m_state == dsEdit) {
        if (Modified())
            postEdit();
    } else if (m_state == dsInsert) {
        postInsert();
    } else {
        return;
    }
    // Reached only after the write succeeded; a failed post throws and leaves the record in edit
    // or insert with its values intact.
    m_buffer.clear();
    m_assigned.clear();
    setState(dsBrowse);
    notify(&Query::rowChanged, m_current);
}

QList<int> Query::locateColumns() const {
    QList<int> key;
    // Every key column must be in the result; if one is missing, the empty list makes whereClause
    // match on every result column.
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
QString Query::whereClause(const DriverCapabilities& can,
                           const std::vector<std::optional<QByteArray>>& row, QList<Param>& params,
                           const QList<int>& changed) const {
    // For example, with key id at column 0 and column 2 changed, the clause is id = p AND name = p
    // with the original values. Its placeholders are numbered after the parameters already in
    // params.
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
        const QString name = can.quoteIdentifier(m_liveColumns[c]);
        // A NULL original is matched with IS NULL, because = NULL never matches in SQL, and it
        // adds no parameter.
        if (!row[size_t(c)]) {
            parts.append(name + QStringLiteral(" IS NULL"));
            continue;
        }
        params.append({row[size_t(c)], m_columns[c].shape.type});
        parts.append(name + QStringLiteral(" = ") + can.placeholder(int(params.size())));
    }
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// Runs one write inside a savepoint (or a transaction of its own when none
// is open), so a statement that touches no row or several rows is undone.
qint64 Query::runGuarded(DriverConnection& conn, const QString& sql, const QList<Param>& params,
                         RowStore* returned, const char* verb) {
    qint64 n = 0;
    noticingLoss([&] {
        // The guard lives only inside the lambda, so a write that is not committed is undone
        // before the count is judged below.
        TransactionGuard guard(requireDatabase(), QStringLiteral("vantelo_post"));
        n = conn.executeParams(sql, params, returned);
        if (n == 1)
            guard.commit();
    });
    // Zero rows means the WHERE no longer matched, because the row is gone or its located values
    // changed; more than one means the located columns do not single out the row. verb is the
    // participle shown in the message.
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
    const DriverCapabilities& can = requireDatabase().capabilities();
    QList<Param> params;
    QStringList sets;
    QList<int> changed;
    // Only assigned columns go into SET. The WHERE built from m_original comes after them, so its
    // placeholders continue the SET numbering.
    for (size_t c = 0; c < m_buffer.size(); ++c) {
        if (!m_assigned[c])
            continue;
        changed.append(int(c));
        params.append({m_buffer[c], m_columns[int(c)].shape.type});
        sets.append(can.quoteIdentifier(m_liveColumns[int(c)]) + QStringLiteral(" = ") +
                    can.placeholder(int(params.size())));
    }
    QString sql = QStringLiteral("UPDATE ") + m_liveTable + QStringLiteral(" SET ") +
                  sets.join(QStringLiteral(", ")) + whereClause(can, m_original, params, changed);
    RowStore returned(int(m_columns.size()));
    // Where the driver supports RETURNING, the row as the server now holds it is read back;
    // otherwise the buffer is stored as written.
    if (can.returning)
        sql += QStringLiteral(" RETURNING ") + [&] {
            QStringList q;
            for (const QString& c : m_liveColumns)
                q.append(can.quoteIdentifier(c));
            return q.join(QStringLiteral(", "));
        }();
    runGuarded(conn, sql, params, can.returning ? &returned : nullptr, "alterado");
    // Exactly one returned row replaces the stored row; otherwise the edit buffer does.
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
    const DriverCapabilities& can = requireDatabase().capabilities();
    QList<Param> params;
    QStringList cols, marks;
    // Unassigned columns are left out, so the table fills them itself; with none assigned the
    // statement becomes DEFAULT VALUES.
    for (size_t c = 0; c < m_buffer.size(); ++c) {
        if (!m_assigned[c])
            continue;
        params.append({m_buffer[c], m_columns[int(c)].shape.type});
        cols.append(can.quoteIdentifier(m_liveColumns[int(c)]));
        marks.append(can.placeholder(int(params.size())));
    }
    QString sql = QStringLiteral("INSERT INTO ") + m_liveTable;
    if (cols.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    RowStore returned(int(m_columns.size()));
    if (can.returning) {
        QStringList q;
        for (const QString& c : m_liveColumns)
            q.append(can.quoteIdentifier(c));
        sql += QStringLiteral(" RETURNING ") + q.join(QStringLiteral(", "));
    }
    runGuarded(conn, sql, params, can.returning ? &returned : nullptr, "incluído");
    // The values read back include columns the server filled, which the buffer would still hold as
    // NULL.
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
    // During an insert, Delete only drops the unsaved row. During an edit, the unsaved changes are
    // dropped and then the stored row is deleted.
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
    // The WHERE matches the current row's stored values: by key where the result holds it,
    // otherwise by every column.
    const QString sql = QStringLiteral("DELETE FROM ") + m_liveTable +
                        whereClause(requireDatabase().capabilities(), rowValues(m_current), params);
    runGuarded(conn, sql, params, nullptr, "excluído");
    const int row = m_current;
    m_store.removeRow(row);
    shiftBookmarks(row, -1);
    notify(&Query::rowRemoved, row);
    // When the deleted row was the last one held, one more row is read so that current can move
    // onto it. For example, with 100 of 500 rows held, deleting index 99 reads the next row into
    // index 99.
    if (row >= m_store.rowCount())
        fetchBlock(1);
    m_current = std::min(row, m_store.rowCount() - 1);
    m_eof = m_current < 0;
    notify(&Query::currentChanged, m_current);
}
