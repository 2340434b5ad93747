#pragma once

#include <QAbstractProxyModel>
#include <vector>

// The rows of the result grid as the user orders and filters them: an index
// over the result's stored rows, so a cell edited on a sorted or filtered
// view goes to its own row. Without an order or a filter it shows the rows
// as they are. Rows stay where they are while they are edited, and a record
// inserted into the result shows where it was inserted, filter or not.
class ResultRows : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit ResultRows(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;

    // The stored rows in the view's order (from ColumnSort); column < 0: none.
    void setOrder(int column, Qt::SortOrder order, std::vector<int> sortedRows);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Keeps the rows holding text in a cell (any letter case); empty: all.
    void setFilterText(const QString& text);
    QString filterText() const { return m_filter; }
    bool arranged() const { return m_sortColumn >= 0 || !m_filter.isEmpty(); }

    QModelIndex mapToSource(const QModelIndex& proxy) const override;
    QModelIndex mapFromSource(const QModelIndex& source) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // A new result: no order and no filter any more.
    void arrangementCleared();

private:
    bool matches(int sourceRow) const;
    void rebuild();
    void rebuildInverse();
    void sourceReset();
    void sourceInserted(const QModelIndex& parent, int first, int last);
    void sourceRemoved(const QModelIndex& parent, int first, int last);
    void sourceChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles);

    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<int> m_sorted; // every stored row, in the order chosen
    QString m_filter;
    std::vector<int> m_rows;    // view row -> stored row (when arranged)
    std::vector<int> m_inverse; // stored row -> view row, or -1
};
