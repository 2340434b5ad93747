/*
 * Keeps the browser tree as Node objects owned by their parent's all list, while shown holds the
 * subset the filter lets through and each model index points at a shown node. fetchMore marks a
 * node Reading, shows a "Lendo..." note under it and posts a catalogue read to the reader; answer
 * swaps the note for the children, plus an error note if the read failed, and emits levelRead.
 * refresh and setConnected drop the whole tree and bump a generation counter, so answers to reads
 * posted before are ignored. setFilter walks the read nodes and rebuilds shown only on levels that
 * hold objects.
 */
#include "browser/browsermodel.h"

#include "browser/browserreader.h"
#include "browser/objectcatalogue.h"

#include <QFont>
#include <QPointer>

// Needed so QVariant can carry the children list from the reader back to answer.
Q_DECLARE_METATYPE(QList<BrowserItem>)

struct BrowserModel::Node {
    enum State { Unread, Reading, Read };
    BrowserItem item;
    Node* parent = nullptr;
    int row = 0; // among the parent's shown children
    State state = Unread;
    std::vector<std::unique_ptr<Node>> all;
    std::vector<Node*> shown; // all, or those the filter lets through
};

BrowserModel::BrowserModel(BrowserReader& reader, QObject* parent)
    : QAbstractItemModel(parent), m_reader(reader), m_root(std::make_unique<Node>()) {
    m_root->item.expandable = true;
}

BrowserModel::~BrowserModel() = default;

void BrowserModel::setConnected(bool connected) {
    m_connected = connected;
    refresh();
}

void BrowserModel::refresh() {
    beginResetModel();
    ++m_generation; // answers still on their way are dropped
    // Restarts at zero because the answers dropped by the generation check never decrement it.
    m_reading = 0;
    // The old nodes are freed here, which is why an answer checks its generation before touching
    // its Node pointer.
    m_root = std::make_unique<Node>();
    m_root->item.expandable = true;
    endResetModel();
}

BrowserModel::Node* BrowserModel::node(const QModelIndex& index) const {
    // An invalid index stands for the root, so the root's children are the top-level rows.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex BrowserModel::indexOf(Node* n) const {
    return n == m_root.get() ? QModelIndex() : createIndex(n->row, 0, n);
}

const BrowserItem* BrowserModel::item(const QModelIndex& index) const {
    return index.isValid() ? &node(index)->item : nullptr;
}

QModelIndex BrowserModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* p = node(parent);
    // Two columns, matching columnCount; both point at the same node, and data picks label or
    // detail by column.
    if (row < 0 || row >= int(p->shown.size()) || column < 0 || column > 1)
        return {};
    return createIndex(row, column, p->shown[std::size_t(row)]);
}

QModelIndex BrowserModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    return indexOf(node(child)->parent);
}

int BrowserModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(node(parent)->shown.size());
}

int BrowserModel::columnCount(const QModelIndex&) const { return 2; }

QVariant BrowserModel::data(const QModelIndex& index, int role) const {
    const BrowserItem* i = item(index);
    if (!i)
        return {};
    switch (role) {
    case Qt::DisplayRole: return index.column() == 0 ? i->label() : i->detail;
    case Qt::ToolTipRole: return i->detail.isEmpty() ? i->label() : i->detail;
    case Qt::FontRole:
        // A folder gets a plain font and a note an italic one.
        if (i->kind == BrowserItem::Note || i->kind == BrowserItem::Folder) {
            QFont f;
            f.setItalic(i->kind == BrowserItem::Note);
            return f;
        }
        return {};
    default: return {};
    }
}

QVariant BrowserModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Nome") : QStringLiteral("Detalhe");
}

bool BrowserModel::hasChildren(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return false;
    const Node* n = node(parent);
    // Before its read, an entry claims children when connected and expandable, so the view draws
    // an expander and calls fetchMore on opening; once read, it has children only if some pass the
    // filter.
    if (n->state == Node::Read)
        return !n->shown.empty();
    return m_connected && n->item.expandable;
}

bool BrowserModel::canFetchMore(const QModelIndex& parent) const {
    const Node* n = node(parent);
    // column <= 0 lets the root's invalid index, whose column is -1, fetch as well.
    return m_connected && n->item.expandable && n->state == Node::Unread && parent.column() <= 0;
}

void BrowserModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    Node* n = node(parent);
    // Reading keeps a second fetchMore from posting the same read again.
    n->state = Node::Reading;
    ++m_reading;
    // A line that says so while the server answers.
    auto note = std::make_unique<Node>();
    note->item.kind = BrowserItem::Note;
    note->item.name = QStringLiteral("Lendo...");
    note->parent = n;
    // An Unread node has no rows yet, so the note always goes in at row 0.
    beginInsertRows(parent, 0, 0);
    n->shown.push_back(note.get());
    n->all.push_back(std::move(note));
    endInsertRows();
    const BrowserItem what = n->item;
    // The generation and the QPointer guard the answer: a destroyed model drops it, and a
    // refreshed one returns in answer before using n.
    const quint64 generation = m_generation;
    QPointer<BrowserModel> self(this);
    m_reader.post(
        [what](Database& db) { return QVariant::fromValue(ObjectCatalogue::children(db, what)); },
        [self, n, generation](const QVariant& value, const QString& error) {
            if (self)
                self->answer(n, generation, value.value<QList<BrowserItem>>(), error);
        });
}

void BrowserModel::answer(Node* n, quint64 generation, const QList<BrowserItem>& items,
                          const QString& error) {
    if (generation != m_generation)
        return; // the node is gone
    --m_reading;
    const QModelIndex parent = indexOf(n);
    // Removes the "Lendo..." note, the only row a Reading node has, since refilter skips nodes not
    // yet Read.
    beginRemoveRows(parent, 0, int(n->shown.size()) - 1);
    n->shown.clear();
    n->all.clear();
    endRemoveRows();
    n->state = Node::Read;
    n->all.reserve(std::size_t(items.size()));
    for (const BrowserItem& i : items) {
        auto child = std::make_unique<Node>();
        child->item = i;
        child->parent = n;
        n->all.push_back(std::move(child));
    }
    // The error note follows whatever items did arrive.
    if (!error.isEmpty()) {
        auto note = std::make_unique<Node>();
        note->item.kind = BrowserItem::Note;
        note->item.name = QStringLiteral("Erro: ") + error;
        note->item.detail = error;
        note->parent = n;
        n->all.push_back(std::move(note));
    }
    showChildren(n);
    emit levelRead(parent);
}

bool BrowserModel::passes(const Node& child) const {
    // Only objects are filtered, case-insensitively; schemas, folders, parts and notes always
    // pass. E.g. the filter "cli" keeps the table Clientes and hides Pedidos.
    return m_filter.isEmpty() || !child.item.isObject() ||
           child.item.name.contains(m_filter, Qt::CaseInsensitive);
}

// Inserts the children the filter lets through.
void BrowserModel::showChildren(Node* n) {
    std::vector<Node*> shown;
    for (const auto& child : n->all)
        if (passes(*child))
            shown.push_back(child.get());
    // Callers have already emptied shown, so returning here leaves the node with no rows, as when
    // no table of a folder matches the filter.
    if (shown.empty())
        return;
    beginInsertRows(indexOf(n), 0, int(shown.size()) - 1);
    n->shown = std::move(shown);
    // Rows are renumbered so indexOf and parent give each node's place among the shown ones.
    for (std::size_t r = 0; r < n->shown.size(); ++r)
        n->shown[r]->row = int(r);
    endInsertRows();
}

void BrowserModel::setFilter(const QString& text) {
    if (text == m_filter)
        return;
    m_filter = text;
    refilter(m_root.get());
}

// Folders of objects show again what passes; the others keep their rows
// (and the view keeps them open).
void BrowserModel::refilter(Node* n) {
    // A node not yet read has nothing to refilter; its children meet the current filter when
    // answer inserts them.
    if (n->state != Node::Read)
        return;
    // Only a level holding objects is rebuilt; a schema's folders or a table's columns keep their
    // rows, so the view keeps them open.
    const bool objects =
        std::any_of(n->all.begin(), n->all.end(), [](const auto& c) { return c->item.isObject(); });
    if (objects) {
        if (!n->shown.empty()) {
            beginRemoveRows(indexOf(n), 0, int(n->shown.size()) - 1);
            n->shown.clear();
            endRemoveRows();
        }
        showChildren(n);
    }
    // Only the shown children are walked into.
    for (Node* child : std::vector<Node*>(n->shown))
        refilter(child);
}
