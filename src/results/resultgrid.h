#pragma once

#include "engine/query.h"
#include "widgets/dbnavigator.h"

#include <QObject>

class GridTools;
class QModelIndex;
class QTableView;
class ResultDelegate;
class ResultModel;
class ResultRows;
class TwwExportOptions;

// Binds the result query to the grid and the record navigator: the grid shows
// the rows and edits a live result's cells, the navigator moves, edits and
// bookmarks, and both follow the query's current record and state.
class ResultGrid : public QObject {
    Q_OBJECT
public:
    ResultGrid(Query& query, QTableView& grid, DBNavigator& navigator, QObject* parent = nullptr);

    ResultModel* model() const { return m_model; }
    // The rows as the grid shows them (sorted, filtered) over the model.
    ResultRows* rows() const { return m_rows; }
    GridTools& tools() const { return *m_tools; }
    // What a click on a navigator button does (errors go up to the caller).
    void navigatorClick(DBNavigator::Button button);
    // Enter: the next cell, then the first cell of the next row.
    void moveToNextCell();
    // What is typed in an open cell goes into its record; false when the
    // field refused it (the error was shown, the editor stays open).
    bool commitOpenEditor();
    // The grid's exporter (delimited text, HTML, SYLK).
    TwwExportOptions& ExportOptions() const { return *m_exportOptions; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool beginEdit(const QModelIndex& index);
    void cancelUnchangedEdit();
    void viewCurrentChanged(const QModelIndex& current);
    void showQueryCurrent();
    void updateNavigator();
    void sizeColumns();
    void moveBy(int records);
    // The moves of a sorted or filtered grid go by the rows as shown.
    bool moveInView(DBNavigator::Button button);
    int currentViewRow() const;
    QModelIndex viewIndex(int storedRow, int column) const;

    Query& m_query;
    QTableView& m_grid;
    DBNavigator& m_navigator;
    ResultModel* m_model;
    ResultRows* m_rows;
    GridTools* m_tools = nullptr;
    ResultDelegate* m_delegate;
    TwwExportOptions* m_exportOptions;
    Bookmark m_bookmark;
    bool m_syncing = false;
};
