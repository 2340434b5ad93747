// The main window's actions, tool buttons and menu items, built from the
// command table.
#include "app/commandtable.h"
#include "app/tfmain.h"

#include "platform/gui/commandrunner.h"
#include "widgets/bevelpanel.h"
#include "widgets/imagelist.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace {

// A row without a present callback is always kept; otherwise the callback decides. Tool buttons,
// actions, menu items and glyphs all filter rows through this same test.
bool present(const CommandRow& row) { return !row.present || row.present(); }

} // namespace

QToolButton* TFMain::addToolButton(const ToolbarPlace& place) {
    // Result-bar buttons sit on Panel2 at top 1, and the others on LayoutPanel1 at top 2, all 24
    // px high.
    QWidget* parent = place.bar == ButtonBar::Result ? Panel2 : static_cast<QWidget*>(LayoutPanel1);
    int top = place.bar == ButtonBar::Result ? 1 : 2;
    int height = 24;
    if (place.bar == ButtonBar::ToolDropDown) {
        // Alone on a small flat tool bar, with a drop-down arrow.
        parent = new QWidget(LayoutPanel1);
        // The wrapper is named "tb" plus the button's name without its first two letters: btabrir
        // gives tbabrir.
        parent->setObjectName(QStringLiteral("tb") + QLatin1String(componentName(place.id)).mid(2));
        parent->setGeometry(place.left, 1, place.width, 27);
        top = 0;
        height = 27;
    }
    auto* b = new QToolButton(parent);
    keepButton(place.id, b);
    b->setToolTip(QString::fromUtf8(place.hint));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    // A drop-down button sits at 0 inside its wrapper, which itself carries place.left.
    b->setGeometry(place.bar == ButtonBar::ToolDropDown ? 0 : place.left, top, place.width, height);
    b->setIconSize(QSize(16, 16));
    b->setCheckable(place.checkable);
    if (place.bar == ButtonBar::ToolDropDown) {
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setIcon(ImageList::abrir().at(0));
        // A right click then emits customContextMenuRequested, which buildMenus connects to
        // popping PopupMenu1.
        b->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    if (place.bar == ButtonBar::Result)
        b->setEnabled(false);
    wire(b, place.click);
    return b;
}

void TFMain::addToolButtons(bool resultBar) {
    for (const CommandRow& row : commandTable())
        if (row.button && (row.button->bar == ButtonBar::Result) == resultBar && present(row))
            addToolButton(*row.button);
}

void TFMain::buildActions() {
    for (const CommandRow& row : commandTable()) {
        // Only rows read by KeyReader::Action that have keys get a QAction. The window shortcut
        // context lets the key work from any child of the window.
        if (row.reader != KeyReader::Action || row.keys.isEmpty() || !present(row))
            continue;
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(row.name));
        a->setShortcuts(row.keys);
        a->setShortcutContext(Qt::WindowShortcut);
        const auto handler = row.handler;
        connect(a, &QAction::triggered, this,
                [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
        addAction(a);
        if (row.id)
            m_actions[std::size_t(*row.id)] = a;
    }
}

void TFMain::addMenuItems() {
    for (const CommandRow& row : commandTable()) {
        if (!row.item || !present(row))
            continue;
        const MenuPlace& place = *row.item;
        QMenu* menu = place.menu == CommandMenu::Tab ? PopupMenu3 : PopupMenu2;
        QAction* item = menu->addAction(QString::fromUtf8(place.text));
        item->setObjectName(QLatin1String(place.name));
        // The menu's own shownKey wins; otherwise the row's first key is used, and with no keys
        // the item shows none.
        const QKeySequence shown = place.shownKey.isEmpty() ? row.keys.value(0) : place.shownKey;
        if (!shown.isEmpty()) {
            item->setShortcut(shown);
            item->setShortcutContext(Qt::WidgetShortcut); // shown only; the action owns the key
        }
        // A menu place may name its own click handler in place of the row's handler.
        const auto handler = place.click ? place.click : row.handler;
        connect(item, &QAction::triggered, this,
                [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    }
}

void TFMain::showGlyphs() {
    for (const CommandRow& row : commandTable())
        if (row.button && row.button->glyph >= 0 && present(row))
            showGlyph(*button(row.button->id), row.button->glyph);
}
