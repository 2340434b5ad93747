#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <functional>

class Query;

// The session grid's model over the session list query: six fixed columns
// found by field name, read-only, rows as the query fetches them. Each cell
// asks the window for its font and colour.
class SessionListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        int width; // in characters
        QString title;
    };
    static const QList<Column>& columns();

    // Called per cell with the grid's font and text colour; may change both.
    using CellColors = std::function<void(int row, QFont& font, QColor& colour)>;

    SessionListModel(Query& query, CellColors cellColors, QObject* parent = nullptr);

    // The grid's own font and text colour, the starting point of every cell.
    void setBaseStyle(const QFont& font, const QColor& colour);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void reset();
    void appended(int first, int last);
    int fieldIndex(int column) const;

    Query& m_query;
    CellColors m_cellColors;
    QFont m_font;
    QColor m_colour;
    int m_rows = 0;
    QList<int> m_fields; // query column of each grid column, -1 when missing
};
