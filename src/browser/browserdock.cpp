/*
 * The object browser panel: a filter box and a refresh button over a tree view, a status line with
 * a Cancelar button, and a narrow grip on the right edge that resizes the panel. Two BrowserReader
 * objects do the server work: m_reader feeds BrowserModel as it reads the tree a level at a time,
 * and m_actions runs the definition and row-count jobs apart from those reads. connectionChanged
 * stops both readers, starts them again on the new login and resets the model before any read.
 * Counts and definition reads share the Cancelar button and a "cancelled" property on it:
 * cancelCount sets the property and finishCancellable reads and clears it when the job answers.
 * The panel's width and visibility are kept in WindowMemory between starts.
 */
#include "browser/browserdock.h"

#include "browser/browsermodel.h"
#include "browser/browserquoting.h"
#include "browser/browserreader.h"
#include "browser/objectcatalogue.h"
#include "editor/editorhost.h"
#include "engine/database.h"
#include "platform/errors.h"
#include "platform/gui/commandrunner.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/windowmemory.h"
#include "platform/trimming.h"
#include "widgets/sqleditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Keys under which WindowMemory keeps the panel's visibility and width.
const QString kShown = QStringLiteral("ObjetosDoBanco/visivel");
const QString kWidth = QStringLiteral("ObjetosDoBanco/largura");
constexpr int kDefaultWidth = 240;
// Floor for the width, applied both to the stored width at start and while dragging the grip, so a
// remembered tiny value or a drag past the left edge still leaves a usable panel.
constexpr int kMinWidth = 120;
} // namespace

BrowserDock::BrowserDock(EditorHost& editors, QWidget* parent)
    : QWidget(parent), m_editors(editors) {
    setObjectName(QStringLiteral("ObjetosDoBanco"));
    // Two readers: m_reader serves only the model's level reads, and m_actions serves definitions
    // and counts.
    m_reader = new BrowserReader(this);
    m_actions = new BrowserReader(this);
    m_model = new BrowserModel(*m_reader, this);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(2, 2, 0, 2);
    column->setSpacing(2);
    outer->addLayout(column, 1);

    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("edtFiltroObjetos"));
    m_filter->setPlaceholderText(QStringLiteral("Filtrar objetos"));
    m_filter->setClearButtonEnabled(true);
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("btAtualizarObjetos"));
    m_refresh->setText(QStringLiteral("Atualizar"));
    m_refresh->setToolTip(QStringLiteral("Ler os objetos do banco novamente"));
    top->addWidget(m_filter, 1);
    top->addWidget(m_refresh);
    column->addLayout(top);

    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("trvObjetos"));
    m_tree->setModel(m_model);
    m_tree->setUniformRowHeights(true); // a folder of 20,000 tables lays out at once
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnWidth(0, 170);
    // The filter watches the tree for Esc, which cancels a running count or definition read.
    m_tree->installEventFilter(this);
    column->addWidget(m_tree, 1);

    auto* bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblObjetos"));
    m_status->setWordWrap(true);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("btCancelarContagem"));
    // Shown only while a count or definition read is under way; cancelCount and the levelRead
    // handler both test whether it is hidden.
    m_cancel->hide();
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_cancel);
    column->addLayout(bottom);

    // The right edge widens or narrows the browser.
    m_grip = new QWidget(this);
    m_grip->setFixedWidth(5);
    m_grip->setCursor(Qt::SplitHCursor);
    // Presses, moves and releases on the grip are taken in eventFilter and resize the whole panel,
    // not a child.
    m_grip->installEventFilter(this);
    outer->addWidget(m_grip);

    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_model->setFilter(text.trimmed()); });
    // Refresh and cancel are wrapped in runCommand, the same path the menu actions take.
    connect(m_refresh, &QToolButton::clicked, this, [this] { runCommand([this] { refresh(); }); });
    connect(m_cancel, &QPushButton::clicked, this,
            [this] { runCommand([this] { cancelCount(); }); });
    connect(m_tree, &QWidget::customContextMenuRequested, this, &BrowserDock::showMenu);
    // Opening an entry reads its level (the view asks too, but not while a
    // layout of its own is pending).
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (m_model->canFetchMore(index))
            m_model->fetchMore(index);
    });
    connect(m_model, &BrowserModel::levelRead, this, [this] {
        // The "Lendo os objetos do banco..." text is cleared only once no level read remains and
        // no count or definition read is showing its own message in the status line.
        if (m_model->reading() == 0 && m_cancel->isHidden())
            m_status->clear();
    });
    buildActions();

    // A missing stored width falls back to 240, and any width is raised to at least 120; with
    // nothing stored the panel starts hidden, since an invalid QVariant converts to false.
    const QVariant width = WindowMemory::value(kWidth);
    setFixedWidth(std::max(width.isValid() ? width.toInt() : kDefaultWidth, kMinWidth));
    setVisible(WindowMemory::value(kShown).toBool());
}

BrowserDock::~BrowserDock() = default;

// Each action is added both to the tree, where its shortcut works, and to the context menu, and
// its handler is a member pointer called through runCommand.
void BrowserDock::buildActions() {
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupObjetos"));
    struct ActionDef {
        const char* name;
        const char* text;
        QKeySequence key;
        void (BrowserDock::*handler)();
    };
    const ActionDef defs[] = {
        {"AbrirObjeto", "&Abrir em Nova Guia", QKeySequence(Qt::Key_Return),
         &BrowserDock::openSelect},
        {"InserirNome", "&Inserir Nome no Editor", QKeySequence(Qt::Key_Insert),
         &BrowserDock::insertName},
        {"CopiarNome", "&Copiar Nome", QKeySequence(Qt::CTRL | Qt::Key_C), &BrowserDock::copyName},
        {"MostrarDefinicao", "Mostrar &Definição", QKeySequence(Qt::CTRL | Qt::Key_D),
         &BrowserDock::showDefinition},
        {"ContarLinhas", "Contar &Linhas", QKeySequence(Qt::CTRL | Qt::Key_L),
         &BrowserDock::countRows},
        {"AtualizarObjetos", "A&tualizar", QKeySequence(), &BrowserDock::refresh},
    };
    for (const ActionDef& d : defs) {
        auto* a = new QAction(QString::fromUtf8(d.text), this);
        a->setObjectName(QLatin1String(d.name));
        a->setShortcut(d.key);
        // The keys belong to the tree alone, so they take none of the window's.
        a->setShortcutContext(Qt::WidgetShortcut);
        // Copied into a local so the lambda captures the member pointer by value rather than an
        // entry of the defs array, which is gone once buildActions returns.
        const auto handler = d.handler;
        connect(a, &QAction::triggered, this,
                [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
        m_tree->addAction(a);
        // The separator goes before Atualizar, the only action that does not use the chosen entry;
        // it also has no shortcut, since its key sequence is empty.
        if (QLatin1String(d.name) == QLatin1String("AtualizarObjetos"))
            m_menu->addSeparator();
        m_menu->addAction(a);
    }
}

// The enabled state of each action is set from the current entry each time the menu opens;
// findChild finds the actions by the object names buildActions gave them.
void BrowserDock::showMenu(const QPoint& at) {
    const BrowserItem* item = current();
    const auto enable = [this](const char* name, bool on) {
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            a->setEnabled(on);
    };
    // Notes and folders have no name to quote, while schemas, columns, keys and the like do, so
    // inserting or copying a name works on more than objects.
    const bool named = item && item->kind != BrowserItem::Note && item->kind != BrowserItem::Folder;
    enable("AbrirObjeto", item && item->hasRows());
    enable("InserirNome", named);
    enable("CopiarNome", named);
    enable("MostrarDefinicao", item && item->isObject());
    enable("ContarLinhas", item && item->hasRows());
    // The point arrives in viewport coordinates, as a scroll area's customContextMenuRequested
    // gives them, so it is mapped from the viewport.
    m_menu->popup(m_tree->viewport()->mapToGlobal(at));
}

// Both readers and any count are stopped first, so no job of the old session answers afterwards;
// setConnected below also bumps the model's generation, which drops tree answers already on their
// way.
void BrowserDock::connectionChanged(const Database& database, bool connected) {
    m_reader->stop();
    m_actions->stop();
    cancelCount();
    m_status->clear();
    if (connected) {
        // Kept for quoting names in this session's dialect.
        m_server = database.capabilities().server;
        // A table locked by another session (a long ALTER) must not hold the
        // tree: parts of its description wait for the lock. Both connections
        // open on their first job, so a hidden browser costs no connection.
        m_reader->start(database.login(), database.session(), [](Database& db) {
            if (db.capabilities().server == SqlDialect::PostgreSQL)
                db.connection().execute(QStringLiteral("SET lock_timeout = '5s'"));
        });
        m_actions->start(database.login(), database.session());
    }
    // The model is reset either way; the first level is read now only if the panel is visible,
    // otherwise setShown reads it when the panel is first shown.
    m_model->setConnected(connected);
    if (connected && isVisible())
        refresh();
}

void BrowserDock::setShown(bool shown) {
    setVisible(shown);
    WindowMemory::setValue(kShown, shown);
    // The root can fetch only while connected and still Unread, so hiding and showing the panel
    // again keeps the tree that was read and does not read it twice.
    if (shown && m_model->canFetchMore({}))
        refresh();
    emit shownChanged(shown);
}

void BrowserDock::refresh() {
    // After the reset, a disconnected model cannot fetch, so the tree stays empty and no reading
    // text is shown.
    m_model->refresh();
    if (!m_model->canFetchMore({}))
        return;
    m_status->setText(QStringLiteral("Lendo os objetos do banco..."));
    m_model->fetchMore({});
}

int BrowserDock::pending() const { return m_reader->pending() + m_actions->pending(); }

// Null when the tree has no current index.
const BrowserItem* BrowserDock::current() const { return m_model->item(m_tree->currentIndex()); }

// The chosen object; an entry that is not one ends the command silently.
const BrowserItem& BrowserDock::currentObject(bool needsRows) const {
    const BrowserItem* item = current();
    // needsRows picks hasRows (tables, views, materialized views) over isObject, which also takes
    // sequences and routines; e.g. a sequence can show its definition but ends countRows.
    if (!item || (needsRows ? !item->hasRows() : !item->isObject()))
        throw Abort();
    return *item;
}

QString BrowserDock::quotedName(const BrowserItem& item) const {
    // Objects are schema-qualified, while other named entries such as a schema or a column quote
    // their bare name.
    if (item.isObject())
        return browserQualifiedName(item.schema, item.name, m_server);
    return browserQuotedName(item.name, m_server);
}

void BrowserDock::placeText(const QString& text, bool newTab) {
    const SqlEditor* editor = m_editors.currentEditor();
    // The current editor is reused only when one exists, no new tab is asked for and its text is
    // blank; otherwise a tab is opened and the text goes to whichever editor is current after
    // that.
    if (newTab || !editor || !Trimming::isBlank(editor->toPlainText()))
        m_editors.newTab();
    m_editors.currentEditor()->setText(text);
}

void BrowserDock::openSelect() {
    // Always opens a new tab, and runs it only when setExecute has given a command.
    const BrowserItem& item = currentObject(true);
    placeText(QStringLiteral("SELECT * FROM ") + quotedName(item), true);
    if (m_execute)
        m_execute();
}

void BrowserDock::insertName() {
    const BrowserItem* item = current();
    SqlEditor* editor = m_editors.currentEditor();
    // With no editor open there is nowhere to insert, so the command ends like on a note or
    // folder.
    if (!item || item->kind == BrowserItem::Note || item->kind == BrowserItem::Folder || !editor)
        throw Abort();
    // Inserted at the editor's cursor, replacing any selection, and the focus moves back to the
    // editor so typing can go on.
    editor->textCursor().insertText(quotedName(*item));
    editor->setFocus();
}

void BrowserDock::copyName() {
    const BrowserItem* item = current();
    if (!item || item->kind == BrowserItem::Note || item->kind == BrowserItem::Folder)
        throw Abort();
    QApplication::clipboard()->setText(quotedName(*item));
}

void BrowserDock::showDefinition() {
    // A copy, not the reference currentObject returns, because the callbacks outlive this call and
    // a refresh frees the model's nodes.
    const BrowserItem item = currentObject(false);
    setBusy(QStringLiteral("Lendo a definição de %1... (Esc cancela)").arg(item.label()));
    m_cancel->show();
    // The first lambda runs the catalogue query on the actions reader's connection; the second
    // gets its value or an error text.
    m_actions->post(
        [item](Database& db) { return QVariant(ObjectCatalogue::definition(db, item)); },
        [this, item](const QVariant& value, const QString& error) {
            // finishCancellable runs first so the button hides and the status line resets whether
            // the job was cancelled, failed or succeeded; a cancelled job shows nothing further.
            if (finishCancellable())
                return;
            runCommand([&] {
                if (!error.isEmpty()) {
                    dialogs().showMessage(
                        QStringLiteral("Não foi possível ler a definição de %1. Erro: %2")
                            .arg(item.label(), error));
                    return;
                }
                // The definition goes to the current editor if it is blank, or else to a new tab.
                placeText(value.toString(), false);
            });
        });
}

void BrowserDock::countRows() {
    const BrowserItem item = currentObject(true);
    setBusy(QStringLiteral("Contando as linhas de %1... (Esc cancela)").arg(item.label()));
    m_cancel->show();
    m_actions->post(
        [item](Database& db) { return QVariant(ObjectCatalogue::rowCount(db, item)); },
        [this, item](const QVariant& value, const QString& error) {
            if (finishCancellable())
                return;
            runCommand([&] {
                if (!error.isEmpty())
                    dialogs().showMessage(
                        QStringLiteral("Não foi possível contar as linhas de %1. Erro: %2")
                            .arg(item.label(), error));
                else
                    dialogs().showMessage(
                        QStringLiteral("%1: %2 linha(s).")
                            .arg(quotedName(item), QLocale(QLocale::Portuguese, QLocale::Brazil)
                                                       .toString(value.toLongLong())));
            });
        });
}

// Ends a count or a definition read; true when the user cancelled it.
bool BrowserDock::finishCancellable() {
    // The "cancelled" dynamic property on the button carries the flag from cancelCount to this
    // answer, and it is reset here so the next job starts unflagged.
    const bool cancelled = m_cancel->property("cancelled").toBool();
    m_cancel->setProperty("cancelled", false);
    m_cancel->hide();
    // A cancelled job leaves "Cancelado." in the status line, and any other ending clears it.
    setBusy(cancelled ? QStringLiteral("Cancelado.") : QString());
    return cancelled;
}

void BrowserDock::cancelCount() {
    // With the button hidden no count or definition is running, so the call does nothing, as
    // happens on each connectionChanged.
    if (m_cancel->isHidden())
        return;
    m_cancel->setProperty("cancelled", true);
    m_actions->cancelRunning();
}

void BrowserDock::setBusy(const QString& text) { m_status->setText(text); }

bool BrowserDock::eventFilter(QObject* watched, QEvent* event) {
    // Esc is taken only while Cancelar shows; otherwise it reaches the tree as usual.
    if (watched == m_tree && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !m_cancel->isHidden()) {
        runCommand([this] { cancelCount(); });
        return true;
    }
    if (watched == m_grip) {
        const auto x = [event] {
            return int(static_cast<QMouseEvent*>(event)->globalPosition().x());
        };
        switch (event->type()) {
        // m_dragFrom keeps the gap between the pointer's global x and the width at the press; e.g.
        // a press at x=500 with width 240 stores 260, and a move to x=560 then sets the width to
        // 300.
        case QEvent::MouseButtonPress: m_dragFrom = x() - width(); return true;
        case QEvent::MouseMove:
            // -1 means no press is under way, so a move without a press leaves the width alone.
            if (m_dragFrom >= 0)
                setFixedWidth(std::max(x() - m_dragFrom, kMinWidth));
            return true;
        case QEvent::MouseButtonRelease:
            m_dragFrom = -1;
            // The width is stored once, at release, not on every move.
            WindowMemory::setValue(kWidth, width());
            return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
