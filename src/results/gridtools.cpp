/*
 * Carries out the grid's own commands: sorting by clicks on column titles, filtering, finding,
 * copying and viewing a value. The query's stored rows are shown through the ResultRows proxy, so
 * row numbers cross between view rows (proxy order) and stored rows (query order) via mapToSource
 * and mapFromSource. Sorting, filtering and finding first read the whole result. User actions run
 * through runCommand. The filter line is kept equal to the proxy's filter text under signal
 * blockers, so setting it from code does not call setFilter again.
 */
#include "results/gridtools.h"

#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/serverwait.h"
#include "platform/errors.h"
#include "platform/gui/commandrunner.h"
#include "platform/gui/dialogs.h"
#include "results/columnsort.h"
#include "results/gridcopy.h"
#include "results/resultmodel.h"
#include "results/resultrows.h"
#include "results/valueviewer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>
#include <atomic>
#include <set>
#include <thread>

GridTools::GridTools(Query& query, QTableView& grid, ResultModel& model, ResultRows& rows,
                     QObject* parent)
    : QObject(parent), m_query(query), m_grid(grid), m_model(model), m_rows(rows) {
    QHeaderView& header = *m_grid.horizontalHeader();
    header.setSectionsClickable(true);
    // The sort indicator stays hidden until sortBy sets an order.
    header.setSortIndicatorShown(false);
    connect(&header, &QHeaderView::sectionClicked, this,
            [this](int column) { runCommand([this, column] { titleClicked(column); }); });
    m_grid.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_grid, &QWidget::customContextMenuRequested, this, &GridTools::showMenu);

    // The filter line above the grid, where the grid's page has a layout.
    m_filter = new QLineEdit(m_grid.parentWidget());
    m_filter->setObjectName(QStringLiteral("edFiltro"));
    m_filter->setPlaceholderText(
        QStringLiteral("Filtrar: mostra as linhas com este texto em alguma coluna"));
    m_filter->setClearButtonEnabled(true);
    // The filter line goes at the top only when the grid's parent has a QVBoxLayout. Otherwise it
    // is hidden, but setFilter still filters.
    if (auto* layout = m_grid.parentWidget()
                           ? qobject_cast<QVBoxLayout*>(m_grid.parentWidget()->layout())
                           : nullptr)
        layout->insertWidget(0, m_filter);
    else
        m_filter->hide();
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        // When runCommand reports failure, the line is put back to the proxy's current filter,
        // with its signals blocked so this handler does not run again.
        if (text != m_rows.filterText() && !runCommand([&] { setFilter(text); })) {
            const QSignalBlocker block(m_filter);
            m_filter->setText(m_rows.filterText());
        }
    });
    connect(&m_rows, &ResultRows::arrangementCleared, this, [this] {
        // When the proxy drops its sort and filter, the line and the indicator are cleared so they
        // do not show a stale arrangement.
        const QSignalBlocker block(m_filter);
        m_filter->clear();
        m_grid.horizontalHeader()->setSortIndicatorShown(false);
    });
}

int GridTools::storedRow(int viewRow) const {
    // The proxy maps its column-0 index to the stored row of the model.
    return m_rows.mapToSource(m_rows.index(viewRow, 0)).row();
}

// Sorting and filtering see every row: the rest is read first, with the
// wait (and its Esc) that reading a whole result has.
void GridTools::readToTheEnd() {
    m_query.checkBrowseMode();
    // RecordCount is called only so that the remaining rows get read; its value is discarded.
    if (m_query.canFetchMore())
        m_query.RecordCount();
}

void GridTools::titleClicked(int column) {
    if (!m_query.Active() || column < 0 || column >= m_model.columnCount())
        return;
    // A click on a different column starts an ascending sort on it, which replaces the previous
    // column's order.
    if (m_rows.sortColumn() != column)
        sortBy(column, Qt::AscendingOrder);
    else if (m_rows.sortOrder() == Qt::AscendingOrder)
        sortBy(column, Qt::DescendingOrder);
    else
        clearSort();
}

void GridTools::keepCurrent(int stored, int column) {
    // A column of -1 (no current cell) becomes 0. If the stored row is filtered out, the index is
    // invalid and the current cell stays where it is.
    const QModelIndex at = m_rows.mapFromSource(m_model.index(stored, std::max(0, column)));
    if (at.isValid()) {
        m_grid.setCurrentIndex(at);
        m_grid.scrollTo(at);
    }
}

void GridTools::sortBy(int column, Qt::SortOrder order) {
    readToTheEnd();
    // The current record and column are taken before the proxy's order changes, so keepCurrent can
    // bring them back afterwards.
    const int current = m_query.currentRow();
    const int currentColumn = m_grid.currentIndex().column();
    // The sort keys are stored row numbers 0 to fetchedCount-1; after readToTheEnd these cover
    // every row.
    std::vector<int> rows(size_t(m_query.fetchedCount()));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    // A million rows take a moment: the sort runs beside the window's wait,
    // and Esc stops it.
    std::atomic<bool> stop = false;
    // The PendingCall callback raises stop, and the flag is passed to ColumnSort so the worker can
    // end early.
    PendingCall call([&stop] { stop = true; });
    std::vector<int> sorted;
    // The worker reports through call.finish: success with no exception, a stopped sort as Abort,
    // and anything else as it was thrown.
    std::thread worker([&] {
        try {
            sorted = ColumnSort::sorted(m_query, std::move(rows), column, order, &stop);
            call.finish({});
        } catch (const ColumnSort::Stopped&) {
            call.finish(std::make_exception_ptr(Abort()));
        } catch (...) {
            call.finish(std::current_exception());
        }
    });
    // If the wait throws, the worker is told to stop and joined before the exception goes on. It
    // holds these locals by reference, and destroying a joinable std::thread would terminate the
    // program.
    try {
        ServerWait::current().wait(call);
    } catch (...) {
        stop = true;
        worker.join();
        throw;
    }
    worker.join();
    // Worker errors are rethrown here, on this thread, before the proxy is touched, so a failed
    // sort leaves the old order.
    if (call.error())
        std::rethrow_exception(call.error());
    m_rows.setOrder(column, order, std::move(sorted));
    m_grid.horizontalHeader()->setSortIndicatorShown(true);
    m_grid.horizontalHeader()->setSortIndicator(column, order);
    keepCurrent(current, currentColumn);
}

void GridTools::clearSort() {
    const int current = m_query.currentRow();
    const int currentColumn = m_grid.currentIndex().column();
    // Column -1 with an empty list puts rows back in the result's own order.
    m_rows.setOrder(-1, Qt::AscendingOrder, {});
    m_grid.horizontalHeader()->setSortIndicatorShown(false);
    keepCurrent(current, currentColumn);
}

void GridTools::setFilter(const QString& text) {
    const int current = m_query.currentRow();
    const int currentColumn = m_grid.currentIndex().column();
    // An empty filter shows all fetched rows, so it needs no further reading.
    if (!text.isEmpty())
        readToTheEnd();
    m_rows.setFilterText(text);
    // When the call comes from code rather than from typing, the line is updated quietly so it
    // matches.
    if (m_filter->text() != text) {
        const QSignalBlocker block(m_filter);
        m_filter->setText(text);
    }
    keepCurrent(current, currentColumn);
}

void GridTools::find() {
    if (!m_query.Active())
        return;
    const QString text = dialogs().inputBox(QStringLiteral("Localizar na Grade"),
                                            QStringLiteral("Texto a localizar:"), m_findText);
    // Cancelling, or confirming an empty text, keeps the previous search text.
    if (text.isEmpty())
        return;
    m_findText = text;
    findNext(false);
}

void GridTools::findNext(bool backwards) {
    if (!m_query.Active() || m_model.columnCount() == 0)
        return;
    if (m_findText.isEmpty()) {
        // With nothing searched yet, F3 first asks for a text.
        find();
        return;
    }
    readToTheEnd();
    const int rows = m_rows.rowCount(), columns = m_rows.columnCount();
    const QHeaderView& header = *m_grid.horizontalHeader();
    // Cells in the order they are shown: by row, then by the columns' places.
    const qint64 total = qint64(rows) * columns;
    const QModelIndex at = m_grid.currentIndex();
    // Cells are numbered in display order as row * columns + visual column. With 3 columns,
    // current row 2 at visual position 1 gives 7. No current cell gives -1, so a forward search
    // starts at cell 0.
    qint64 start = at.isValid() ? qint64(at.row()) * columns + header.visualIndex(at.column()) : -1;
    // Each cell is visited at most once, the starting cell last. With no rows total is 0, so the
    // loop and its modulo never run.
    for (qint64 step = 1; step <= total; ++step) {
        qint64 cell = backwards ? start - step : start + step;
        // Wraps both ways: with total 12, a backward step from 0 gives -1, and ((-1 % 12) + 12) %
        // 12 = 11, the last cell.
        cell = ((cell % total) + total) % total;
        const int row = int(cell / columns);
        const int column = header.logicalIndex(int(cell % columns));
        const int stored = storedRow(row);
        // Matching ignores case and uses the display text; NULL cells never match.
        if (!m_query.isNull(stored, column) &&
            m_query.text(stored, column).contains(m_findText, Qt::CaseInsensitive)) {
            const QModelIndex found = m_rows.index(row, column);
            m_grid.setCurrentIndex(found);
            m_grid.scrollTo(found);
            return;
        }
    }
    dialogs().messageDlg(QStringLiteral("Texto não encontrado: %1").arg(m_findText),
                         MsgType::Information, mbOK);
}

CellBlock GridTools::selection() const {
    CellBlock b;
    b.query = &m_query;
    const QModelIndexList cells = m_grid.selectionModel()->selectedIndexes();
    // The sets remove duplicates and sort rows by view position and columns by visual position.
    // The block is the cross product, so selecting only B1 and D3 also copies B3 and D1.
    std::set<int> viewRows, viewColumns;
    for (const QModelIndex& i : cells) {
        viewRows.insert(i.row());
        viewColumns.insert(m_grid.horizontalHeader()->visualIndex(i.column()));
    }
    // With nothing selected, the current cell alone is copied.
    if (cells.isEmpty() && m_grid.currentIndex().isValid()) {
        viewRows.insert(m_grid.currentIndex().row());
        viewColumns.insert(m_grid.horizontalHeader()->visualIndex(m_grid.currentIndex().column()));
    }
    for (int r : viewRows)
        b.rows << storedRow(r);
    for (int v : viewColumns)
        b.columns << m_grid.horizontalHeader()->logicalIndex(v);
    // Titles are included when any whole row or whole column is selected.
    b.titles = !m_grid.selectionModel()->selectedColumns().isEmpty() ||
               !m_grid.selectionModel()->selectedRows().isEmpty();
    return b;
}

void GridTools::copy() {
    if (m_query.Active())
        QGuiApplication::clipboard()->setText(GridCopy::tabSeparated(selection()));
}

void GridTools::copyAsCsv() {
    if (m_query.Active())
        QGuiApplication::clipboard()->setText(GridCopy::commaSeparated(selection()));
}

void GridTools::copyAsInserts() {
    if (!m_query.Active())
        return;
    const Database* db = m_query.database();
    // The PostgreSQL binary form is used only on a connected database whose dialect is PostgreSQL.
    const bool postgres =
        db && db->Connected() && db->capabilities().server == SqlDialect::PostgreSQL;
    QGuiApplication::clipboard()->setText(
        GridCopy::insertStatements(selection(), GridCopy::tableOf(m_query.SQL()), postgres));
}

void GridTools::viewValue() {
    const QModelIndex at = m_grid.currentIndex();
    if (!m_query.Active() || !at.isValid())
        return;
    // The viewer works on the stored row and column, not the view position.
    const QModelIndex source = m_rows.mapToSource(at);
    ValueViewer viewer(m_query, source.row(), source.column(), &m_grid);
    // An accepted, changed value goes through the model's setData, the same path as editing in the
    // cell.
    if (dialogs().exec(viewer) == QDialog::Accepted && viewer.changed())
        m_model.setData(source, viewer.text(), Qt::EditRole);
}

bool GridTools::handleKey(const QKeyEvent& key) {
    // The keypad modifier is dropped so that Shift with the keypad Enter matches like
    // Shift+Return.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    if (key.matches(QKeySequence::Copy)) {
        runCommand([this] { copy(); });
        return true;
    }
    // F3 searches forward and Shift+F3 backward; any other modifier leaves the key unhandled.
    if (key.key() == Qt::Key_F3 && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        runCommand([this, mods] { findNext(mods == Qt::ShiftModifier); });
        return true;
    }
    if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && mods == Qt::ShiftModifier) {
        runCommand([this] { viewValue(); });
        return true;
    }
    return false;
}

bool GridTools::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_grid && event->type() == QEvent::KeyPress &&
        handleKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

void GridTools::showMenu(const QPoint& at) {
    if (!m_query.Active())
        return;
    QMenu menu(&m_grid);
    menu.setObjectName(QStringLiteral("mnGrade"));
    // The menu is local, so its actions exist only while it is open; the shortcut is only shown
    // beside each entry. Each entry runs its command through runCommand.
    const auto add = [&](const QString& text, const QKeySequence& key, void (GridTools::*f)()) {
        QAction* a = menu.addAction(text);
        a->setShortcut(key);
        a->setShortcutVisibleInContextMenu(true);
        connect(a, &QAction::triggered, this,
                [this, f] { runCommand([this, f] { (this->*f)(); }); });
    };
    add(QStringLiteral("&Copiar"), QKeySequence::Copy, &GridTools::copy);
    add(QStringLiteral("Copiar como CS&V"), {}, &GridTools::copyAsCsv);
    add(QStringLiteral("Copiar como &INSERT"), {}, &GridTools::copyAsInserts);
    menu.addSeparator();
    add(QStringLiteral("&Ver valor..."), QKeySequence(Qt::SHIFT | Qt::Key_Return),
        &GridTools::viewValue);
    add(QStringLiteral("&Localizar na grade..."), QKeySequence(Qt::CTRL | Qt::Key_F),
        &GridTools::find);
    // The request gives a position in viewport coordinates, which are mapped to the screen for
    // exec.
    menu.exec(m_grid.viewport()->mapToGlobal(at));
}
