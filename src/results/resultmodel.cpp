#include "results/resultmodel.h"

#include "engine/query.h"
#include "engine/serverwait.h"
#include "platform/gui/commandrunner.h"

#include <QColor>

namespace {
constexpr int fetchBlockRows = 256;
}

QColor ResultModel::nullShade() { return QColor(0xE4, 0xE4, 0xE4); }

ResultModel::ResultModel(Query& query, QObject* parent)
    : QAbstractTableModel(parent), m_query(query) {
    connect(&query, &Query::dataSetChanged, this, &ResultModel::reset);
    connect(&query, &Query::rowsAppended, this, &ResultModel::appended);
    connect(&query, &Query::rowInserted, this, &ResultModel::inserted);
    connect(&query, &Query::rowRemoved, this, &ResultModel::removed);
    connect(&query, &Query::rowChanged, this, &ResultModel::changed);
    connect(&query, &Query::currentChanged, this, &ResultModel::indicatorChanged);
    connect(&query, &Query::stateChanged, this, &ResultModel::indicatorChanged);
    reset();
}

// The query reports changes after making them, so the model keeps its own
// counts and moves them inside the begin/end pairs the views expect.
void ResultModel::reset() {
    beginResetModel();
    m_columns = m_query.Active() ? m_query.FieldCount() : 0;
    m_rows = m_query.Active() ? m_query.fetchedCount() : 0;
    m_indicatorRow = m_query.currentRow();
    endResetModel();
}

void ResultModel::appended(int first, int last) {
    if (first != m_rows || m_columns != m_query.FieldCount()) {
        reset(); // rows arrived while the result was being opened
        return;
    }
    beginInsertRows(QModelIndex(), first, last);
    m_rows = last + 1;
    endInsertRows();
}

void ResultModel::inserted(int row) {
    beginInsertRows(QModelIndex(), row, row);
    ++m_rows;
    endInsertRows();
}

void ResultModel::removed(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    endRemoveRows();
}

void ResultModel::changed(int row) {
    if (row >= 0 && row < m_rows && m_columns > 0)
        emit dataChanged(index(row, 0), index(row, m_columns - 1));
}

void ResultModel::indicatorChanged() {
    const int old = m_indicatorRow;
    m_indicatorRow = m_query.currentRow();
    for (int row : {old, m_indicatorRow})
        if (row >= 0 && row < m_rows)
            emit headerDataChanged(Qt::Vertical, row, row);
}

int ResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int ResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
    // The query may be ahead of the model while its controls are disabled.
    if (!index.isValid() || index.row() >= std::min(m_rows, m_query.fetchedCount()) ||
        index.column() >= std::min(m_columns, m_query.FieldCount()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return m_query.text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_query.Fields(index.column())->Alignment() | Qt::AlignVCenter);
    // NULL shows empty, as an empty text does; its shade tells them apart.
    case Qt::BackgroundRole:
        return m_query.isNull(index.row(), index.column()) ? QVariant(nullShade()) : QVariant();
    case Qt::ToolTipRole:
        return m_query.isNull(index.row(), index.column()) ? QVariant(QStringLiteral("NULL"))
                                                           : QVariant();
    default: return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < std::min(m_columns, m_query.FieldCount())
                   ? m_query.Fields(section)->DisplayLabel()
                   : QVariant();
    // The record indicator: the current record, and how it is being changed.
    if (section != m_query.currentRow())
        return QString();
    switch (m_query.State()) {
    case dsEdit: return QStringLiteral("I");
    case dsInsert: return QStringLiteral("*");
    default: return QStringLiteral("\u25B6");
    }
}

Qt::ItemFlags ResultModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_query.CanModify())
        f |= Qt::ItemIsEditable;
    return f;
}

bool ResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !m_query.CanModify())
        return false;
    const QString text = value.toString();
    return runCommand([&] {
        if (m_query.currentRow() != index.row())
            m_query.setCurrentRow(index.row());
        // What the cell already shows is not a change.
        if (text == m_query.text(index.row(), index.column()))
            return;
        m_query.Edit();
        m_query.Fields(index.column())->setAsString(text);
    });
}

bool ResultModel::canFetchMore(const QModelIndex& parent) const {
    // Not while a wait on the server repaints the grid: the next block comes after.
    return !parent.isValid() && !ServerWait::busy() && m_query.canFetchMore();
}

void ResultModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid())
        return;
    runCommand([this] { m_query.fetchMore(fetchBlockRows); });
}
