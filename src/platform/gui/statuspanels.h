#pragma once

#include <QString>

// The main window's status bar panels, addressed by index 0 to 7.
class StatusPanels {
public:
    virtual ~StatusPanels() = default;
    virtual QString panelText(int index) const = 0;
    virtual void setPanelText(int index, const QString& text) = 0;
};
