/*
 * Makes the main window's action shortcuts beat a child widget's own use of the key. The filter is
 * installed on the whole application because the override event goes to the focus widget. It
 * answers only for widgets of that window whose key matches an action's shortcut.
 */
#include "app/actionkeysfilter.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

ActionKeysFilter::ActionKeysFilter(QWidget* window) : QObject(window), m_window(window) {
    qApp->installEventFilter(this);
}

bool ActionKeysFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != m_window)
        return false;
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (const QAction* a : m_window->actions())
        if (a->shortcuts().contains(pressed)) {
            event->ignore(); // not overridden: the shortcut fires
            return true;
        }
    return false;
}
