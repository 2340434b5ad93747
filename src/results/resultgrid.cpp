/*
 * Joins a Query to a QTableView through ResultModel (stored rows) and the ResultRows proxy (sort
 * and filter order). It keeps the grid's current cell, the query's current row and the DBNavigator
 * in step. The current position follows both ways: view changes move the query, and query signals
 * move the view, with m_syncing stopping the echo. Navigator buttons first commit or revert the
 * open editor, then move in view order when the rows are arranged, or else through the query's own
 * navigation. In eventFilter, GridTools sees a key before the grid's own handling.
 */
#include "results/resultgrid.h"

#include "export/columnlayout.h"
#include "platform/gui/commandrunner.h"
#include "platform/gui/dialogs.h"
#include "results/gridtools.h"
#include "results/resultdelegate.h"
#include "results/resultmodel.h"
#include "results/resultrows.h"
#include "results/twwexportoptions.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QTimer>
#include <algorithm>

namespace {
// The number of records that the page buttons and moveBy(±pageRecords) move.
constexpr int pageRecords = 10;
} // namespace

ResultGrid::ResultGrid(Query& query, QTableView& grid, DBNavigator& navigator, QObject* parent)
    : QObject(parent), m_query(query), m_grid(grid), m_navigator(navigator),
      m_model(new ResultModel(query, this)), m_rows(new ResultRows(this)),
      m_delegate(new ResultDelegate([this](const QModelIndex& i) { return beginEdit(i); }, this)),
      m_exportOptions(new TwwExportOptions(query, grid, this)) {
    // The proxy gets its source before the grid gets the proxy.
    m_rows->setSourceModel(m_model);
    m_grid.setModel(m_rows);
    m_tools = new GridTools(query, grid, *m_model, *m_rows, this);
    m_grid.setItemDelegate(m_delegate);
    // Ranges of cells, whole rows and whole columns, for copying.
    m_grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid.setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // The user drags columns into an order of his own; exports follow it.
    m_grid.horizontalHeader()->setSectionsMovable(true);
    // The row height is the font height plus 4 pixels.
    m_grid.verticalHeader()->setDefaultSectionSize(m_grid.fontMetrics().height() + 4);
    m_grid.verticalHeader()->setMinimumWidth(14);
    // GridTools is not installed as a filter; its keys reach it through this filter's call to
    // handleKey.
    m_grid.installEventFilter(this);

    connect(m_grid.selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { viewCurrentChanged(current); });
    connect(&query, &Query::dataSetChanged, this, [this] {
        // A new data set resets column widths before the current row is shown.
        sizeColumns();
        showQueryCurrent();
        updateNavigator();
    });
    connect(&query, &Query::currentChanged, this, [this] {
        showQueryCurrent();
        updateNavigator();
    });
    for (auto signal : {&Query::stateChanged, &Query::rowRemoved, &Query::rowInserted})
        connect(&query, signal, this, &ResultGrid::updateNavigator);
    // A new order or filter changes which record is first and last.
    connect(m_rows, &QAbstractItemModel::layoutChanged, this, &ResultGrid::updateNavigator);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &ResultGrid::updateNavigator);
    connect(&navigator, &DBNavigator::clicked, this,
            [this](DBNavigator::Button b) { runCommand([this, b] { navigatorClick(b); }); });
    connect(m_delegate, &ResultDelegate::enterPressed, this, &ResultGrid::moveToNextCell);
    connect(m_delegate, &ResultDelegate::escapePressed, this, &ResultGrid::cancelUnchangedEdit);
    updateNavigator();
}

QModelIndex ResultGrid::viewIndex(int storedRow, int column) const {
    return m_rows->mapFromSource(m_model->index(storedRow, column));
}

bool ResultGrid::beginEdit(const QModelIndex& viewed) {
    const QModelIndex index = m_rows->mapToSource(viewed);
    if (!index.isValid())
        return false;
    // The result is runCommand's: if moving to the row or Edit fails, no editor opens.
    return runCommand([&] {
        if (m_query.currentRow() != index.row())
            m_query.setCurrentRow(index.row());
        if (m_query.State() == dsBrowse)
            m_query.Edit();
    });
}

// Escape in a cell: a record nobody changed goes back to browsing.
void ResultGrid::cancelUnchangedEdit() {
    runCommand([this] {
        if ((m_query.State() == dsEdit || m_query.State() == dsInsert) && !m_query.Modified())
            m_query.Cancel();
    });
}

void ResultGrid::viewCurrentChanged(const QModelIndex& viewed) {
    const QModelIndex current = m_rows->mapToSource(viewed);
    // Echoes of showQueryCurrent are skipped, and so are moves within the same record, which leave
    // the query alone.
    if (m_syncing || !current.isValid() || current.row() == m_query.currentRow())
        return;
    runCommand([&] { m_query.setCurrentRow(current.row()); });
    // A pending change that could not be posted keeps the record where it was.
    if (m_query.currentRow() != current.row())
        QTimer::singleShot(0, this, [this] { showQueryCurrent(); });
}

void ResultGrid::showQueryCurrent() {
    const int row = m_query.currentRow();
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    // The current column is kept: -1 becomes 0, and a column past the end is clamped to the last.
    const int column = std::max(0, m_grid.currentIndex().column());
    const QModelIndex target = viewIndex(row, std::min(column, m_model->columnCount() - 1));
    if (!target.isValid() || target == m_grid.currentIndex()) // filtered out, or there already
        return;
    // Raised so that viewCurrentChanged does not move the query again for this change.
    m_syncing = true;
    m_grid.selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
    m_grid.scrollTo(target);
}

int ResultGrid::currentViewRow() const {
    const int row = m_query.currentRow();
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return -1;
    // A stored row that is filtered out maps to an invalid index, whose row is -1.
    return viewIndex(row, 0).row();
}

void ResultGrid::updateNavigator() {
    DBNavigator::State s;
    s.active = m_query.Active();
    s.bof = m_query.Bof();
    s.eof = m_query.Eof();
    // When sorted or filtered, first and last come from the view position. For example, at = 4
    // with 5 rows and nothing more to fetch gives eof.
    if (s.active && m_rows->arranged()) {
        const int at = currentViewRow();
        s.bof = at <= 0;
        // A current record hidden by the filter counts as eof.
        s.eof = at < 0 || (at + 1 >= m_rows->rowCount() && !m_rows->canFetchMore({}));
    }
    s.canModify = m_query.CanModify();
    s.editing = m_query.State() == dsEdit || m_query.State() == dsInsert;
    s.hasBookmark = m_query.BookmarkValid(m_bookmark);
    m_navigator.setState(s);
}

void ResultGrid::sizeColumns() {
    const QFontMetrics fm = m_grid.fontMetrics();
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid.horizontalHeader()->resizeSection(c, defaultColumnWidth(*m_query.Fields(c), fm));
}

void ResultGrid::moveBy(int records) {
    // Pages move one record at a time with Next or Prior.
    for (int i = 0; i < std::abs(records); ++i) {
        if (records > 0)
            m_query.Next();
        else
            m_query.Prior();
    }
}

bool ResultGrid::moveInView(DBNavigator::Button button) {
    // Without a sort or filter, the query's own navigation is used.
    if (!m_rows->arranged())
        return false;
    const int at = currentViewRow();
    int target = at;
    switch (button) {
    case DBNavigator::nbFirst: target = 0; break;
    case DBNavigator::nbPriorPage: target = at - pageRecords; break;
    case DBNavigator::nbPrior: target = at - 1; break;
    case DBNavigator::nbNext: target = at + 1; break;
    case DBNavigator::nbNextPage: target = at + pageRecords; break;
    case DBNavigator::nbLast:
        m_query.Last(); // reads the rest of the result, behind its wait
        target = m_rows->rowCount() - 1;
        break;
    default: return false;
    }
    // A filter keeps matching rows among those read so far: read on.
    while (target >= m_rows->rowCount() && m_rows->canFetchMore({}))
        m_rows->fetchMore({});
    if (m_rows->rowCount() == 0)
        return true;
    target = std::clamp(target, 0, m_rows->rowCount() - 1);
    if (target == at)
        return true;
    // Only the query is moved; its currentChanged signal brings the view along.
    m_query.setCurrentRow(m_rows->mapToSource(m_rows->index(target, 0)).row());
    return true;
}

bool ResultGrid::commitOpenEditor() { return m_delegate->commitOpenEditor(); }

void ResultGrid::navigatorClick(DBNavigator::Button button) {
    // What is typed in the open cell belongs to the record before it moves or posts.
    if (button == DBNavigator::nbCancel)
        m_delegate->revertOpenEditor();
    else
        m_delegate->commitOpenEditor();
    // Movement handled in view order skips the query navigation below.
    if (moveInView(button)) {
        updateNavigator();
        return;
    }
    switch (button) {
    case DBNavigator::nbFirst: m_query.First(); break;
    case DBNavigator::nbPriorPage: moveBy(-pageRecords); break;
    case DBNavigator::nbPrior: m_query.Prior(); break;
    case DBNavigator::nbNext: m_query.Next(); break;
    case DBNavigator::nbNextPage: moveBy(pageRecords); break;
    case DBNavigator::nbLast: m_query.Last(); break;
    case DBNavigator::nbInsert: m_query.Insert(); break;
    case DBNavigator::nbDelete:
        // A record is deleted only after the user confirms.
        if (dialogs().messageDlg(QStringLiteral("Excluir o registro?"), MsgType::Confirmation,
                                 mbOK | mbCancel) == mrOk)
            m_query.Delete();
        break;
    case DBNavigator::nbEdit: m_query.Edit(); break;
    case DBNavigator::nbPost: m_query.Post(); break;
    case DBNavigator::nbCancel: m_query.Cancel(); break;
    case DBNavigator::nbSetBookmark:
        // The old bookmark is released before a new one is taken.
        m_query.FreeBookmark(m_bookmark);
        m_bookmark = m_query.GetBookmark();
        break;
    case DBNavigator::nbGotoBookmark: m_query.GotoBookmark(m_bookmark); break;
    // No action.
    case DBNavigator::nbCount: break;
    }
    updateNavigator();
}

void ResultGrid::moveToNextCell() {
    const QModelIndex at = m_grid.currentIndex();
    if (!at.isValid())
        return;
    int row = at.row();
    int column = at.column() + 1;
    // Past the last column, the move goes to the first column of the next row. At the last row one
    // more batch is fetched, and if none arrives the cell stays.
    if (column >= m_rows->columnCount()) {
        if (row + 1 >= m_rows->rowCount() && m_rows->canFetchMore(QModelIndex()))
            m_rows->fetchMore(QModelIndex());
        if (row + 1 >= m_rows->rowCount())
            return;
        ++row;
        column = 0;
    }
    m_grid.setCurrentIndex(m_rows->index(row, column));
}

bool ResultGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Grid commands (copy, find, view value) come before the keys below.
        if (m_tools->handleKey(*key))
            return true;
        // Return or Enter with no editor open moves like Enter inside one.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            moveToNextCell();
            return true;
        }
        // Ctrl+Home and Ctrl+End reach the first and the last record, as the
        // navigator does, not only the rows fetched so far.
        const bool ctrl = (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        if (ctrl && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
            const auto button =
                key->key() == Qt::Key_End ? DBNavigator::nbLast : DBNavigator::nbFirst;
            runCommand([this, button] { navigatorClick(button); });
            return true;
        }
        // Escape on the grid cancels an edited or inserted record even when it has changes; inside
        // an editor only an unchanged record is cancelled.
        if (key->key() == Qt::Key_Escape &&
            (m_query.State() == dsEdit || m_query.State() == dsInsert)) {
            runCommand([this] { m_query.Cancel(); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
