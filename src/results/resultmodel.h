#pragma once

#include <QAbstractTableModel>
#include <QColor>

class Query;

// The result grid's model over the query: rows appear as the query fetches
// them, more are fetched as the view scrolls, and cells of a live result are
// edited through the query's fields.
class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultModel(Query& query, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    Query& query() const { return m_query; }
    // The background of a NULL cell.
    static QColor nullShade();

private:
    void reset();
    void appended(int first, int last);
    void inserted(int row);
    void removed(int row);
    void changed(int row);
    void indicatorChanged();

    Query& m_query;
    int m_rows = 0;
    int m_columns = 0;
    int m_indicatorRow = -1;
};
