#pragma once

#include <QObject>
#include <QString>

class QKeyEvent;
class QLineEdit;
class QMenu;
class QPoint;
class QTableView;
class Query;
class ResultModel;
class ResultRows;
struct CellBlock;

// What the user does with the rows of the result grid beyond browsing and
// editing: sort by a click on a column title, filter by a text, find a
// cell, copy a range (as tab-separated text, CSV or INSERT statements),
// fit a column to what it shows and see a long value whole.
class GridTools : public QObject {
    Q_OBJECT
public:
    GridTools(Query& query, QTableView& grid, ResultModel& model, ResultRows& rows,
              QObject* parent = nullptr);

    // Ascending, descending, then the result's own order again.
    void titleClicked(int column);
    void sortBy(int column, Qt::SortOrder order);
    void clearSort();
    void setFilter(const QString& text);
    QLineEdit* filterLine() const { return m_filter; }

    // Asks for a text, then finds it from the current cell on.
    void find();
    // The next (or previous) cell holding the text last looked for.
    void findNext(bool backwards);
    QString findText() const { return m_findText; }
    void setFindText(const QString& text) { m_findText = text; }

    // The selected cells (the current one when nothing is selected).
    CellBlock selection() const;
    void copy();
    void copyAsCsv();
    void copyAsInserts();
    // The current cell's value in a window of its own.
    void viewValue();

    // The keys of the grid's own commands; true when handled. Installed as
    // the grid's event filter it handles them by itself.
    bool handleKey(const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readToTheEnd();
    void showMenu(const QPoint& at);
    void keepCurrent(int storedRow, int column);
    int storedRow(int viewRow) const;

    Query& m_query;
    QTableView& m_grid;
    ResultModel& m_model;
    ResultRows& m_rows;
    QLineEdit* m_filter = nullptr;
    QString m_findText;
};
