// The command table is the one place a key is bound: no key twice, and every
// action, menu item and tool button of the window comes from a row of it.
#include "app/commandtable.h"
#include "app/tfmain.h"
#include "support/mainwindowfixture.h"
#include "support/qtprinters.h"
#include "widgets/bevelpanel.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>

namespace {

class CommandTable : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        startWith({});
    }
};

// PortableText gives the same English key names, such as "Ctrl+S", whatever the locale, so keys
// compare as text.
QString keyText(const QKeySequence& key) { return key.toString(QKeySequence::PortableText); }

// Linear search by row name; null when no row has it.
const CommandRow* rowNamed(const QString& name) {
    for (const CommandRow& row : commandTable())
        if (QLatin1String(row.name) == name)
            return &row;
    return nullptr;
}

// Rows with no menu item are skipped; null when no item has that name.
const CommandRow* rowOfItem(const QString& name) {
    for (const CommandRow& row : commandTable())
        if (row.item && QLatin1String(row.item->name) == name)
            return &row;
    return nullptr;
}

} // namespace

TEST(CommandRows, NoKeyIsBoundTwice) {
    QHash<QString, QString> owner;
    for (const CommandRow& row : commandTable())
        for (const QKeySequence& key : row.keys) {
            // The first row to use a key owns it; a later row with the same key fails, naming both
            // rows.
            EXPECT_FALSE(owner.contains(keyText(key)))
                << keyText(key).toStdString() << ": " << owner.value(keyText(key)).toStdString()
                << " and " << row.name;
            owner.insert(keyText(key), QLatin1String(row.name));
        }
}

TEST_F(CommandTable, EveryActionAndMenuItemIsARow) {
    QStringList actions;
    // Every action on the window needs a row, and its shortcuts must equal the row's keys in the
    // same order.
    for (const QAction* action : main().actions()) {
        const CommandRow* row = rowNamed(action->objectName());
        ASSERT_NE(row, nullptr) << "no row for the action " << action->objectName().toStdString();
        EXPECT_EQ(action->shortcuts(), row->keys) << row->name;
        actions << action->objectName();
    }
    for (const CommandRow& row : commandTable()) {
        // The converse: each row read as an action and having keys needs an action, unless its
        // present function exists and returns false.
        if (row.reader == KeyReader::Action && !row.keys.isEmpty() &&
            (!row.present || row.present())) {
            EXPECT_TRUE(actions.contains(QLatin1String(row.name))) << row.name;
        }
    }
    for (QMenu* menu : {ui().PopupMenu2, ui().PopupMenu3})
        for (const QAction* item : menu->actions()) {
            const CommandRow* row = rowOfItem(item->objectName());
            ASSERT_NE(row, nullptr) << "no row for the item " << item->objectName().toStdString();
            EXPECT_EQ(item->text(), QString::fromUtf8(row->item->text));
            // The shown key wins when set; otherwise the row's first key, or an empty sequence if
            // the row has none.
            EXPECT_EQ(item->shortcut(),
                      row->item->shownKey.isEmpty() ? row->keys.value(0) : row->item->shownKey);
        }
}

// A hint names its command's key, "(F6)" or "(CTRL+S)".
TEST_F(CommandTable, EveryToolButtonIsARowAndItsHintNamesItsKey) {
    const QList<QToolButton*> buttons = main().findChildren<QToolButton*>();
    int fromRows = 0;
    for (const CommandRow& row : commandTable()) {
        if (!row.button)
            continue;
        ++fromRows;
        QToolButton* b = main().button(row.button->id);
        ASSERT_NE(b, nullptr) << row.name;
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(row.button->hint));
        const auto named =
            QRegularExpression(QStringLiteral("\\(([^()]+)\\)$")).match(b->toolTip());
        ASSERT_TRUE(named.hasMatch()) << row.name;
        EXPECT_EQ(named.captured(1).toLower().remove(QLatin1Char(' ')),
                  keyText(row.keys.value(0)).toLower())
            << row.name;
    }
    int speedButtons = 0;
    for (QToolButton* b : buttons) {
        const QWidget* toolbar = ui().LayoutPanel1;
        const QWidget* bar = b->parentWidget();
        // Counts tool buttons on the toolbar, on Panel2 or one level inside the toolbar; equal to
        // the rows with buttons means no speed button lacks a row.
        speedButtons += bar == toolbar || bar == ui().Panel2 || bar->parentWidget() == toolbar;
    }
    EXPECT_EQ(speedButtons, fromRows);
}

// FormKeyDown reads its rows' keys and no action's.
TEST_F(CommandTable, FormKeyDownReadsItsRows) {
    for (const CommandRow& row : commandTable())
        for (const QKeySequence& key : row.keys) {
            // Only the first combination of each sequence is tried.
            const QKeyCombination k = key[0];
            // FormKeyDown must report handling exactly the keys of rows read by it and refuse
            // every other row's key.
            EXPECT_EQ(main().FormKeyDown(nullptr, k.key(), k.keyboardModifiers()),
                      row.reader == KeyReader::FormKeyDown)
                << keyText(key).toStdString();
        }
}
