#pragma once

#include "app/commandids.h"

#include <QKeySequence>
#include <QList>
#include <optional>

class TFMain;

// Who reads a key of the main window.
enum class KeyReader {
    Action,      // a window action (the row's handler), while the window is active
    FormKeyDown, // FormKeyDown, from an editor, the grid or the format combo
    Editor,      // the editor itself (the completion popup)
};

// Where a command's button sits.
enum class ButtonBar {
    Tool,         // the toolbar (LayoutPanel1)
    ToolDropDown, // the toolbar, on a small bar of its own with a drop-down menu
    Result,       // the result bar (Panel2), designed disabled
};

struct ToolbarPlace {
    ToolButton id;
    ButtonBar bar;
    int left; // design position in pixels
    int width;
    const char* hint;
    void (TFMain::*click)();
    int glyph = -1; // the image list's picture; -1: one of its own
    bool checkable = false;
};

enum class CommandMenu {
    Tab,  // PopupMenu3, the editor tabs' menu
    Edit, // PopupMenu2
};

// A menu item shows the command's key; the window's action owns it.
struct MenuPlace {
    CommandMenu menu;
    const char* name; // the item's component name
    const char* text;
    void (TFMain::*click)() = nullptr; // nullptr: the row's handler
    QKeySequence shownKey = {};        // empty: the row's first key
};

// One command of the main window: its keys, handler, button and menu item.
// The window builds its actions, toolbar and menu items from these rows and
// nothing else binds a key; the test of the keys reads the same rows.
struct CommandRow {
    const char* name; // the action's component name
    QList<QKeySequence> keys;
    void (TFMain::*handler)() = nullptr;
    std::optional<Command> id = std::nullopt; // what TFMain::action finds it by
    std::optional<ToolbarPlace> button = std::nullopt;
    std::optional<MenuPlace> item = std::nullopt;
    KeyReader reader = KeyReader::Action;
    bool (*present)() = nullptr; // when set, the command exists only while it says so
};

// Every command in menu order.
const QList<CommandRow>& commandTable();
// The keys a reader other than the actions reads, from the table.
QList<QKeySequence> keysReadBy(KeyReader reader);
