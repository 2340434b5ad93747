#pragma once

#include "browser/browseritem.h"
#include "engine/driver.h"

#include <QWidget>

#include <functional>

class BrowserModel;
class BrowserReader;
class Database;
class EditorHost;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeView;

// The object browser beside the editors: the connected database's schemas,
// objects and their parts in a tree read on a connection of its own, a filter,
// "Atualizar", and the actions on the chosen object (a new tab reading it,
// its name into the editor or the clipboard, its definition, its row count).
class BrowserDock : public QWidget {
    Q_OBJECT
public:
    BrowserDock(EditorHost& editors, QWidget* parent = nullptr);
    ~BrowserDock() override;

    // The execute command, run after a new tab gets its SELECT.
    void setExecute(std::function<void()> execute) { m_execute = std::move(execute); }

    // Follows the main connection: a login reads the new database, a logout empties the tree.
    void connectionChanged(const Database& database, bool connected);
    // Shows or hides the browser and remembers it (with its width) for the next start.
    void setShown(bool shown);

    // The actions, on the current entry of the tree.
    void refresh();
    void openSelect();
    void insertName();
    void copyName();
    void showDefinition();
    void countRows();
    // Stops the count or definition read under way.
    void cancelCount();

    BrowserModel& model() const { return *m_model; }
    // The connection definitions, counts and table details are read on.
    BrowserReader& actionsReader() const { return *m_actions; }
    QTreeView& tree() const { return *m_tree; }
    QLineEdit& filterEdit() const { return *m_filter; }
    QMenu& menu() const { return *m_menu; }
    QLabel& statusLabel() const { return *m_status; }
    // The jobs under way on either connection (tests, benchmarks).
    int pending() const;
    // The entry's name as the editor wants it.
    QString quotedName(const BrowserItem& item) const;

signals:
    void shownChanged(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const BrowserItem* current() const;
    const BrowserItem& currentObject(bool needsRows) const;
    void placeText(const QString& text, bool newTab);
    void buildActions();
    void setBusy(const QString& text);
    bool finishCancellable();
    void showMenu(const QPoint& at);

    EditorHost& m_editors;
    std::function<void()> m_execute;
    BrowserReader* m_reader = nullptr;  // the tree's
    BrowserReader* m_actions = nullptr; // definitions and counts
    BrowserModel* m_model = nullptr;
    QLineEdit* m_filter = nullptr;
    QToolButton* m_refresh = nullptr;
    QTreeView* m_tree = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_cancel = nullptr;
    QMenu* m_menu = nullptr;
    QWidget* m_grip = nullptr;
    SqlDialect m_server = SqlDialect::Generic;
    int m_dragFrom = -1;
};
