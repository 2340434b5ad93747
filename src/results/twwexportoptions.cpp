/*
 * Builds the export layout from the grid's fonts, colours, direction and visible columns in
 * on-screen order, then runs exportGrid over the query and keeps its warnings. The export walks
 * the query's records, so a scoped ViewPosition records the grid's cell column and scroll offsets
 * first and puts them back when Export returns or throws.
 */
#include "results/twwexportoptions.h"

#include "engine/query.h"
#include "export/columnlayout.h"
#include "export/exportrun.h"

#include <QAbstractProxyModel>
#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace {

// Puts the grid's view back where the user left it: the cell column and
// the scroll position (the row loop brings the record back).
class ViewPosition {
public:
    ViewPosition(Query& query, QTableView& grid) : m_query(query), m_grid(grid) {
        m_column = m_grid.currentIndex().column();
        m_vertical = m_grid.verticalScrollBar()->value();
        m_horizontal = m_grid.horizontalScrollBar()->value();
    }
    ~ViewPosition() {
        // Lays out the items first so the scroll bar ranges are current before the saved values
        // are set back.
        m_grid.doItemsLayout();
        // The grid may show the rows sorted or filtered over the result's own.
        const auto* rows = qobject_cast<const QAbstractProxyModel*>(m_grid.model());
        // The current record is a stored row, so it is mapped through the proxy to its view row;
        // if that row is not shown, the current index is left as it is.
        if (rows && m_column >= 0 && m_query.currentRow() >= 0 && m_column < rows->columnCount()) {
            const QModelIndex at =
                rows->mapFromSource(rows->sourceModel()->index(m_query.currentRow(), m_column));
            if (at.isValid())
                m_grid.setCurrentIndex(at);
        }
        m_grid.verticalScrollBar()->setValue(m_vertical);
        m_grid.horizontalScrollBar()->setValue(m_horizontal);
    }
    ViewPosition(const ViewPosition&) = delete;
    ViewPosition& operator=(const ViewPosition&) = delete;

private:
    Query& m_query;
    QTableView& m_grid;
    int m_column = -1;
    int m_vertical = 0;
    int m_horizontal = 0;
};

} // namespace

TwwExportOptions::TwwExportOptions(Query& query, QTableView& grid, QObject* parent)
    : QObject(parent), m_query(query), m_grid(grid) {}

GridExportLayout TwwExportOptions::layout() const {
    GridExportLayout layout;
    ExportLook& look = layout.look;
    const QPalette palette = m_grid.palette();
    look.font = exportFont(m_grid.font(), palette.color(QPalette::Text));
    look.titleFont = exportFont(m_grid.horizontalHeader()->font(), palette.color(QPalette::Text));
    look.color = palette.color(QPalette::Base);
    look.titleColor = palette.color(QPalette::Button);
    look.direction = m_grid.layoutDirection();
    look.titleName = TitleName;
    look.delimiter = Delimiter;
    look.borderWidth = HTMLBorderWidth;
    look.fileName = QDir::toNativeSeparators(FileName);

    const QHeaderView& header = *m_grid.horizontalHeader();
    // Walks the sections in visual order, so a moved column is exported where it is shown; hidden
    // sections and sections beyond the query's fields are skipped.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (logical < 0 || logical >= m_query.FieldCount() || header.isSectionHidden(logical))
            continue;
        const Field* f = m_query.Fields(logical);
        layout.columns.append({logical, f->DisplayLabel(), f->DataType(), f->Alignment(),
                               f->DisplayWidth(), header.sectionSize(logical)});
    }
    return layout;
}

void TwwExportOptions::Export() {
    m_warnings.clear();
    if (m_query.Active())
        m_query.RecordCount(); // fetched before the walk, so it only moves the cursor
    const GridExportLayout grid = layout();
    // Created after the layout is read and before the walk; its destructor restores the view once
    // exportGrid finishes, even if it throws.
    ViewPosition position(m_query, m_grid);
    // m_warnings was cleared first, so after a throw it stays empty instead of keeping an earlier
    // run's warnings.
    m_warnings = exportGrid(m_query, ExportType, Options, FileName, grid, m_progress).warnings;
}
