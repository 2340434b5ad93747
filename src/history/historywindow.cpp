/*
 * Shows the history in a dialog list that reloads from the store whenever the filter text changes,
 * and returns the chosen entry's id through accept. Each item carries its entry's id in the first
 * column's user data; a double click, the OK button and Enter read it, and removeCurrent deletes
 * that entry from both the store and the list. The size and column layout are restored on
 * construction and saved in done, which both accept and reject go through.
 */
#include "history/historywindow.h"

#include "history/historystore.h"
#include "platform/gui/windowmemory.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Keys under which WindowMemory keeps the size and the header state.
const QString kSize = QStringLiteral("Historico/tamanho");
const QString kColumns = QStringLiteral("Historico/colunas");

// First non-blank line, trimmed; empty when every line is blank. "\n  SELECT 1\nFROM t" gives
// "SELECT 1".
QString firstLine(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    return QString();
}

// Entries that were not executed get a fixed label. An executed one shows the first line of its
// error, plain OK when the row count is unknown (negative), or the count with + when more rows
// exist: 100 rows with moreRows gives "OK - 100+ linha(s)".
QString outcome(const HistoryEntry& e) {
    switch (e.origin) {
    case HistoryEntry::ClosedUnsaved: return QStringLiteral("Guia fechada sem salvar");
    case HistoryEntry::Recovered: return QStringLiteral("Recuperado após falha");
    case HistoryEntry::ReplacedByOpen: return QStringLiteral("Substituído ao abrir arquivo");
    case HistoryEntry::Executed: break;
    }
    if (!e.error.isEmpty())
        return QStringLiteral("Erro: ") + firstLine(e.error);
    if (e.rows < 0)
        return QStringLiteral("OK");
    return QStringLiteral("OK - %1%2 linha(s)")
        .arg(e.rows)
        .arg(e.moreRows ? QStringLiteral("+") : QString());
}

} // namespace

HistoryWindow::HistoryWindow(HistoryStore& store, QWidget* parent)
    : QDialog(parent), m_store(store) {
    setObjectName(QStringLiteral("frmHistorico"));
    setWindowTitle(QStringLiteral("Histórico de SQL"));
    resize(640, 400);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Filtrar:"), this);
    edtFiltro = new QLineEdit(this);
    edtFiltro->setObjectName(QStringLiteral("edtFiltro"));
    label->setBuddy(edtFiltro);
    lvHistorico = new QTreeWidget(this);
    lvHistorico->setObjectName(QStringLiteral("lvHistorico"));
    lvHistorico->setRootIsDecorated(false);
    lvHistorico->setUniformRowHeights(true);
    lvHistorico->setHeaderLabels({QStringLiteral("Data/Hora"), QStringLiteral("Alias"),
                                  QStringLiteral("Resultado"), QStringLiteral("SQL")});
    lvHistorico->header()->resizeSection(0, 120);
    lvHistorico->header()->resizeSection(1, 80);
    lvHistorico->header()->resizeSection(2, 160);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* remove =
        buttons->addButton(QStringLiteral("&Excluir"), QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    // Neither button becomes the default on focus, so Enter is left to eventFilter.
    ok->setAutoDefault(false);
    remove->setAutoDefault(false);
    layout->addWidget(label);
    layout->addWidget(edtFiltro);
    layout->addWidget(lvHistorico);
    layout->addWidget(buttons);

    // Every keystroke in the filter runs a new query on the store.
    connect(edtFiltro, &QLineEdit::textChanged, this, &HistoryWindow::reload);
    connect(lvHistorico, &QTreeWidget::itemDoubleClicked, this, [this] { take(); });
    connect(ok, &QPushButton::clicked, this, &HistoryWindow::take);
    connect(remove, &QPushButton::clicked, this, &HistoryWindow::removeCurrent);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Both widgets send their keys through eventFilter.
    edtFiltro->installEventFilter(this);
    lvHistorico->installEventFilter(this);
    // Restoring before reload lets the saved column widths override the ones set above.
    recall();
    reload();
    edtFiltro->setFocus();
}

// The size and the columns as the user last left them.
void HistoryWindow::recall() {
    // An unset value gives an invalid size, which keeps 640x400.
    const QSize size = WindowMemory::value(kSize).toSize();
    if (size.isValid())
        resize(size);
    lvHistorico->header()->restoreState(WindowMemory::value(kColumns).toByteArray());
}

void HistoryWindow::done(int result) {
    WindowMemory::setValue(kSize, size());
    WindowMemory::setValue(kColumns, lvHistorico->header()->saveState());
    QDialog::done(result);
}

void HistoryWindow::reload() {
    lvHistorico->clear();
    const QList<HistoryEntry> list = m_store.entries(edtFiltro->text());
    for (const HistoryEntry& e : list) {
        auto* item = new QTreeWidgetItem(lvHistorico);
        item->setText(0, QLocale().toString(e.when, QLocale::ShortFormat));
        item->setText(1, e.alias);
        item->setText(2, outcome(e));
        item->setText(3, firstLine(e.text));
        item->setToolTip(2, e.error);
        item->setData(0, Qt::UserRole, e.id);
    }
    // The newest match becomes current, so Enter right after typing takes it.
    if (lvHistorico->topLevelItemCount() > 0)
        lvHistorico->setCurrentItem(lvHistorico->topLevelItem(0));
}

void HistoryWindow::take() {
    if (QTreeWidgetItem* item = lvHistorico->currentItem()) {
        // Only a current item is taken; without one the dialog stays open.
        m_chosen = item->data(0, Qt::UserRole).toLongLong();
        accept();
    }
}

void HistoryWindow::removeCurrent() {
    QTreeWidgetItem* item = lvHistorico->currentItem();
    if (!item)
        return;
    // The row is read before the item is deleted, so the selection moves to the item that took its
    // place, or to the last item when the end was removed.
    const int row = lvHistorico->indexOfTopLevelItem(item);
    m_store.remove(item->data(0, Qt::UserRole).toLongLong());
    delete item;
    const int count = lvHistorico->topLevelItemCount();
    if (count > 0)
        lvHistorico->setCurrentItem(lvHistorico->topLevelItem(std::min(row, count - 1)));
}

// Enter takes the entry, in the filter as in the list; the arrows move the
// list while typing in the filter; Delete removes the entry in the list.
bool HistoryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: take(); return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (watched == edtFiltro) {
            // Replays the key on the list; returning true keeps the edit from handling it.
            QKeyEvent copy(key->type(), key->key(), key->modifiers());
            QCoreApplication::sendEvent(lvHistorico, &copy);
            return true;
        }
        break;
    case Qt::Key_Delete:
        // Only the list acts on Delete; in the filter the key still deletes text.
        if (watched == lvHistorico) {
            removeCurrent();
            return true;
        }
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}
