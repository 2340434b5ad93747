/*
 * Maps view rows to the source model's rows through two vectors, m_rows from view row to stored
 * row and m_inverse back, used only while an order or a filter is set; otherwise rows map one to
 * one. setOrder and setFilterText rebuild the mapping inside a model reset. Source inserts,
 * removes and data changes are translated row by row, so views keep their selection and scroll
 * position. A source reset drops any order and filter, and emits arrangementCleared when one was
 * set.
 */
#include "results/resultrows.h"

#include <algorithm>

ResultRows::ResultRows(QObject* parent) : QAbstractProxyModel(parent) {}

void ResultRows::setSourceModel(QAbstractItemModel* source) {
    // Disconnecting first keeps the signals of an earlier source from reaching this proxy after
    // the swap.
    if (sourceModel())
        sourceModel()->disconnect(this);
    beginResetModel();
    QAbstractProxyModel::setSourceModel(source);
    m_sortColumn = -1;
    m_filter.clear();
    m_sorted.clear();
    rebuild();
    endResetModel();
    if (!source)
        return;
    // The source's begin-reset is mirrored here, and the matching endResetModel comes in
    // sourceReset once the mapping is rebuilt, so views never see stale rows between the two.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, &ResultRows::sourceReset);
    connect(source, &QAbstractItemModel::rowsInserted, this, &ResultRows::sourceInserted);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &ResultRows::sourceRemoved);
    connect(source, &QAbstractItemModel::dataChanged, this, &ResultRows::sourceChanged);
    connect(source, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation o, int first, int last) {
                // Vertical header changes mark a stored row's record indicator. When arranged,
                // each goes to its view row, and a row filtered out (inverse -1) is dropped.
                if (o == Qt::Horizontal || !arranged()) {
                    emit headerDataChanged(o, first, last);
                    return;
                }
                for (int r = first; r <= last; ++r)
                    if (r < int(m_inverse.size()) && m_inverse[size_t(r)] >= 0)
                        emit headerDataChanged(o, m_inverse[size_t(r)], m_inverse[size_t(r)]);
            });
}

void ResultRows::sourceReset() {
    const bool had = arranged();
    m_sortColumn = -1;
    m_filter.clear();
    m_sorted.clear();
    rebuild();
    endResetModel();
    if (had)
        emit arrangementCleared();
}

bool ResultRows::matches(int sourceRow) const {
    if (m_filter.isEmpty())
        return true;
    const QAbstractItemModel* s = sourceModel();
    for (int c = 0; c < s->columnCount(); ++c)
        if (s->index(sourceRow, c).data().toString().contains(m_filter, Qt::CaseInsensitive))
            return true;
    return false;
}

void ResultRows::rebuild() {
    m_rows.clear();
    if (!sourceModel() || !arranged()) {
        m_inverse.clear();
        return;
    }
    const int n = sourceModel()->rowCount();
    // The chosen order is used only when it has exactly one entry per source row; otherwise the
    // stored order is filtered instead.
    if (m_sortColumn >= 0 && int(m_sorted.size()) == n) {
        for (int r : m_sorted)
            if (matches(r))
                m_rows.push_back(r);
    } else {
        for (int r = 0; r < n; ++r)
            if (matches(r))
                m_rows.push_back(r);
    }
    rebuildInverse();
}

void ResultRows::rebuildInverse() {
    // Sized to the source's row count and filled with -1, so a stored row that is not shown maps
    // to no view row.
    m_inverse.assign(size_t(sourceModel() ? sourceModel()->rowCount() : 0), -1);
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i] >= 0 && size_t(m_rows[i]) < m_inverse.size())
            m_inverse[size_t(m_rows[i])] = int(i);
}

void ResultRows::setOrder(int column, Qt::SortOrder order, std::vector<int> sortedRows) {
    beginResetModel();
    m_sortColumn = column;
    m_sortOrder = order;
    m_sorted = column >= 0 ? std::move(sortedRows) : std::vector<int>();
    rebuild();
    endResetModel();
}

void ResultRows::setFilterText(const QString& text) {
    if (text == m_filter)
        return;
    beginResetModel();
    m_filter = text;
    rebuild();
    endResetModel();
}

QModelIndex ResultRows::mapToSource(const QModelIndex& proxy) const {
    if (!proxy.isValid() || !sourceModel())
        return {};
    // With m_rows = {4, 0, 2}, view row 1 maps to stored row 0, and a view row past the end gives
    // an invalid index.
    const int row = arranged()
                        ? (size_t(proxy.row()) < m_rows.size() ? m_rows[size_t(proxy.row())] : -1)
                        : proxy.row();
    return row < 0 ? QModelIndex() : sourceModel()->index(row, proxy.column());
}

QModelIndex ResultRows::mapFromSource(const QModelIndex& source) const {
    if (!source.isValid())
        return {};
    int row = source.row();
    if (arranged())
        row = size_t(row) < m_inverse.size() ? m_inverse[size_t(row)] : -1;
    return row < 0 ? QModelIndex() : createIndex(row, source.column());
}

QModelIndex ResultRows::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

int ResultRows::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !sourceModel())
        return 0;
    return arranged() ? int(m_rows.size()) : sourceModel()->rowCount();
}

int ResultRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QVariant ResultRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!sourceModel())
        return {};
    if (orientation == Qt::Vertical && arranged()) {
        if (size_t(section) >= m_rows.size())
            return {};
        section = m_rows[size_t(section)];
    }
    return sourceModel()->headerData(section, orientation, role);
}

bool ResultRows::canFetchMore(const QModelIndex& parent) const {
    return sourceModel() && !parent.isValid() && sourceModel()->canFetchMore({});
}

void ResultRows::fetchMore(const QModelIndex& parent) {
    if (sourceModel() && !parent.isValid())
        sourceModel()->fetchMore({});
}

void ResultRows::sourceInserted(const QModelIndex& parent, int first, int last) {
    if (parent.isValid())
        return;
    if (!arranged()) {
        beginInsertRows({}, first, last);
        endInsertRows();
        return;
    }
    // Stored rows at or after first move down by the inserted count in both vectors: with first=3
    // and last=4, stored row 5 becomes 7.
    const int count = last - first + 1;
    for (int& r : m_rows)
        if (r >= first)
            r += count;
    for (int& r : m_sorted)
        if (r >= first)
            r += count;
    // Rows past the end of the old inverse come from fetching; rows inside it were inserted among
    // existing ones.
    const bool appended = first >= int(m_inverse.size());
    for (int r = first; r <= last; ++r) {
        // Rows read later join a filter when they match; a record inserted
        // by the user shows after the row it was inserted before.
        if (appended && !matches(r))
            continue;
        int at = int(m_rows.size());
        if (!appended) {
            // The row that followed the inserted block is now at last + 1. Each new row goes just
            // before it in the view, or at the end when it is not shown, so the block keeps its
            // order and bypasses the filter.
            const auto next = std::find(m_rows.begin(), m_rows.end(), last + 1);
            at = next == m_rows.end() ? int(m_rows.size()) : int(next - m_rows.begin());
        }
        beginInsertRows({}, at, at);
        m_rows.insert(m_rows.begin() + at, r);
        endInsertRows();
    }
    // New rows join the end of the chosen order, so m_sorted still covers every source row for the
    // next rebuild.
    if (m_sortColumn >= 0)
        for (int r = first; r <= last; ++r)
            m_sorted.push_back(r);
    rebuildInverse();
}

void ResultRows::sourceRemoved(const QModelIndex& parent, int first, int last) {
    if (parent.isValid())
        return;
    if (!arranged()) {
        beginRemoveRows({}, first, last);
        endRemoveRows();
        return;
    }
    // Each row leaves with its own begin/end pair, because rows shown in the view need not be
    // adjacent.
    for (int r = last; r >= first; --r) {
        const auto at = std::find(m_rows.begin(), m_rows.end(), r);
        if (at != m_rows.end()) {
            const int i = int(at - m_rows.begin());
            beginRemoveRows({}, i, i);
            m_rows.erase(at);
            endRemoveRows();
        }
    }
    const int count = last - first + 1;
    // Drops any entry still inside the removed range and closes the gap: with first=2 and last=3,
    // stored row 6 becomes 4.
    const auto shift = [&](std::vector<int>& rows) {
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](int r) { return r >= first && r <= last; }),
                   rows.end());
        for (int& r : rows)
            if (r > last)
                r -= count;
    };
    shift(m_rows);
    shift(m_sorted);
    rebuildInverse();
}

void ResultRows::sourceChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
    if (!arranged()) {
        emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
        return;
    }
    // When arranged, neighbouring stored rows may be far apart in the view, so each row is
    // reported on its own and rows not shown are skipped.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex a = mapFromSource(sourceModel()->index(r, topLeft.column()));
        const QModelIndex b = mapFromSource(sourceModel()->index(r, bottomRight.column()));
        if (a.isValid())
            emit dataChanged(a, b, roles);
    }
}
