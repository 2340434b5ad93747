#pragma once

#include <QObject>

class BrowserReader;
class QTableWidget;
class QWidget;
class Query;

// The structure page's table details: to the right of each result column's
// name, type and size, whether it takes NULL, its default and whether it is
// in the primary key, where the server tells (the column's base table on
// PostgreSQL; the one table of a plain SELECT elsewhere). Read on the
// browser's own connection, so a result shows at once and the details follow.
class StructureDetails : public QObject {
    Q_OBJECT
public:
    // buttons: the page's buttons right of the grid, moved as it widens.
    StructureDetails(BrowserReader& reader, QTableWidget& grid, QList<QWidget*> buttons,
                     QObject* parent = nullptr);

    // After each fill of the grid from query.
    void update(const Query& query);
    // The reads under way.
    int pending() const { return m_pending; }

private:
    void showColumns(bool details);

    BrowserReader& m_reader;
    QTableWidget& m_grid;
    QList<QWidget*> m_buttons;
    int m_baseWidth;
    QList<int> m_buttonLefts;
    quint64 m_generation = 0;
    int m_pending = 0;
};
