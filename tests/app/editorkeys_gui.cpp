// The editor's own keys beside the window's: no key does two things.
#include "support/mainwindowfixture.h"
#include "support/qtprinters.h"

#include <QAction>
#include <QMenu>

namespace {

class EditorKeys : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        startWith({});
    }
};

} // namespace

TEST_F(EditorKeys, NoKeyIsBoundTwiceAndTheStatementKeyIsThere) {
    // Every shortcut of every window action, as portable text; a repeat fails and names both
    // actions.
    QHash<QString, QString> owner;
    for (const QAction* action : main().actions())
        for (const QKeySequence& key : action->shortcuts()) {
            const QString text = key.toString(QKeySequence::PortableText);
            EXPECT_FALSE(owner.contains(text))
                << text.toStdString() << ": " << owner.value(text).toStdString() << " and "
                << action->objectName().toStdString();
            owner.insert(text, action->objectName());
        }
    // Ctrl+Return runs the statement under the cursor's command, Ctrl+E the whole run, each
    // through its own action.
    EXPECT_EQ(owner.value(QStringLiteral("Ctrl+Return")), "ExecutaComando");
    EXPECT_EQ(owner.value(QStringLiteral("Ctrl+E")), "Executa");
    // No window action may take Ctrl+Space, which the message leaves to the editor.
    EXPECT_FALSE(owner.contains(QStringLiteral("Ctrl+Space"))) << "the editor's own";
    QStringList items;
    for (const QAction* item : ui().PopupMenu3->actions())
        items << item->text();
    EXPECT_TRUE(items.contains(QStringLiteral("E&xecutar Comando")));
    EXPECT_TRUE(items.contains(QStringLiteral("&Atualizar Catálogo")));
}

// The tab menu names the key as the keyboard and the documentation do.
TEST_F(EditorKeys, TheTabMenuShowsCtrlEnter) {
    const QAction* item = ui().PopupMenu3->findChild<QAction*>(QStringLiteral("ExecutarComando1"));
    ASSERT_NE(item, nullptr);
    // Native text is how the menu shows the key, so this is what the user reads.
    EXPECT_EQ(item->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Ctrl+Enter"));
}
