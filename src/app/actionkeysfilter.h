#pragma once

#include <QObject>

class QWidget;

// Lets the main window's action keys win over a control's own use of the
// same key (an editor's Ctrl+A, say) while the window is active, as the
// action list does for the whole window.
class ActionKeysFilter : public QObject {
    Q_OBJECT
public:
    explicit ActionKeysFilter(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
};
