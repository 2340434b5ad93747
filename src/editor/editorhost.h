#pragma once

#include <QString>

class SqlEditor;
class QWidget;

// What the subsystems that write into the editors need of the main window.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    virtual SqlEditor* currentEditor() const = 0;
    // The tab sheet that holds the current editor.
    virtual QWidget* currentTab() const = 0;
    virtual QString tabCaption(QWidget* tab) const = 0;
    virtual void setTabCaption(QWidget* tab, const QString& caption) = 0;
    // The new-tab command (btNovoClick).
    virtual void newTab() = 0;
};
