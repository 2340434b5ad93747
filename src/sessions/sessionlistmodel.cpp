/*
 * Presents the session list query to a QTableView. reset() maps each fixed column to a query field
 * by name and takes the fetched row count. appended() grows the row count as the query fetches
 * more, and fetchMore asks the query for 256 rows at a time. Cells read their text and alignment
 * from the query. Font and colour come from the window's callback, applied to the base style.
 */
#include "sessions/sessionlistmodel.h"

#include "engine/field.h"
#include "engine/query.h"
#include "platform/gui/commandrunner.h"

const QList<SessionListModel::Column>& SessionListModel::columns() {
    // The widths are in characters and are read by the window's sizeColumns; the titles fill the
    // header.
    static const QList<Column> list = {
        {QStringLiteral("SID"), 10, QStringLiteral("Identificador")},
        {QStringLiteral("OSUSER"), 15, QStringLiteral("Usuário O.S.")},
        {QStringLiteral("SERIAL#"), 11, QStringLiteral("Número Serial")},
        {QStringLiteral("USERNAME"), 18, QStringLiteral("Nome Usuário")},
        {QStringLiteral("PROGRAM"), 27, QStringLiteral("Programa Utililizado")},
        {QStringLiteral("STATUS"), 12, QStringLiteral("Status")},
    };
    return list;
}

SessionListModel::SessionListModel(Query& query, CellColors cellColors, QObject* parent)
    : QAbstractTableModel(parent), m_query(query), m_cellColors(std::move(cellColors)) {
    // dataSetChanged rebuilds the whole model, for example after the list is closed and reopened
    // on refresh.
    connect(&query, &Query::dataSetChanged, this, &SessionListModel::reset);
    connect(&query, &Query::rowsAppended, this, &SessionListModel::appended);
    reset();
}

void SessionListModel::setBaseStyle(const QFont& font, const QColor& colour) {
    m_font = font;
    m_colour = colour;
}

// A closed query, or a field missing from the result, maps the column to -1, which later shows as
// empty text with no alignment. A closed query also gives zero rows.
void SessionListModel::reset() {
    beginResetModel();
    m_fields.clear();
    for (const Column& c : columns()) {
        const Field* f = m_query.Active() ? m_query.FindField(c.field) : nullptr;
        m_fields.append(f ? f->Index() : -1);
    }
    m_rows = m_query.Active() ? m_query.fetchedCount() : 0;
    endResetModel();
}

// Rows are inserted only when they continue where the model ends. For example, with 256 rows known
// and rows 256 to 511 arriving, 256 rows are inserted and m_rows becomes 512. Any gap or overlap
// rebuilds the model instead.
void SessionListModel::appended(int first, int last) {
    if (first != m_rows) {
        reset(); // rows arrived while the list was being opened
        return;
    }
    beginInsertRows(QModelIndex(), first, last);
    m_rows = last + 1;
    endInsertRows();
}

int SessionListModel::fieldIndex(int column) const {
    return column >= 0 && column < m_fields.size() ? m_fields[column] : -1;
}

int SessionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int SessionListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    // Rows are checked against both counts, so a row the query has not fetched, or no longer has,
    // yields nothing.
    if (!index.isValid() || index.row() >= std::min(m_rows, m_query.fetchedCount()))
        return {};
    const int field = fieldIndex(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return field >= 0 && field < m_query.FieldCount() ? m_query.text(index.row(), field)
                                                          : QString();
    case Qt::TextAlignmentRole:
        if (field < 0 || field >= m_query.FieldCount())
            return {};
        // Each field's own alignment is centred vertically to match the header.
        return QVariant::fromValue(m_query.Fields(field)->Alignment() | Qt::AlignVCenter);
    case Qt::FontRole:
    // Each cell starts from the base font and colour and lets the callback change them. Only a
    // font or colour that differs from the base is returned, so unchanged cells keep the view's
    // default look. Without a callback both roles are empty.
    case Qt::ForegroundRole: {
        if (!m_cellColors)
            return {};
        QFont font = m_font;
        QColor colour = m_colour;
        m_cellColors(index.row(), font, colour);
        if (role == Qt::FontRole)
            return font == m_font ? QVariant() : QVariant(font);
        return colour == m_colour ? QVariant() : QVariant(colour);
    }
    default: return {};
    }
}

QVariant SessionListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers exist; the vertical header is hidden by the window.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns().size())
        return {};
    switch (role) {
    case Qt::DisplayRole: return columns()[section].title;
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

Qt::ItemFlags SessionListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool SessionListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_query.canFetchMore();
}

void SessionListModel::fetchMore(const QModelIndex& parent) {
    // Fetching runs through runCommand, like the window's other commands. The new rows reach the
    // model through rowsAppended.
    if (!parent.isValid())
        runCommand([this] { m_query.fetchMore(256); });
}
