/*
 * Keeps one font size shared by all attached editors. The constructor reads the stored size, and
 * attach applies it and filters both the editor's events and its viewport's. A Ctrl key or
 * Ctrl+wheel event calls change, which applies the size to each editor still alive and writes it
 * back through the settings.
 */
#include "editor/editorfont.h"

#include "platform/gui/commandrunner.h"
#include "platform/settings.h"
#include "widgets/sqleditor.h"

#include <QKeyEvent>
#include <QWheelEvent>

EditorFont::EditorFont(QObject* parent) : QObject(parent) {
    bool ok = false;
    const int stored = Settings::editorFontSize.read().toInt(&ok);
    // A stored value that is not a number leaves the default; a number outside kMin..kMax is
    // clamped, e.g. 50 becomes 40.
    if (ok)
        m_size = std::clamp(stored, kMin, kMax);
}

void EditorFont::attach(SqlEditor& editor) {
    // An editor that has been destroyed leaves a null QPointer behind; dropping these keeps the
    // list from growing.
    m_editors.removeAll(nullptr);
    m_editors.append(&editor);
    apply(editor);
    editor.installEventFilter(this);
    editor.viewport()->installEventFilter(this); // the wheel reaches the viewport
}

void EditorFont::apply(SqlEditor& editor) const {
    QFont font = editor.font();
    font.setPointSize(m_size);
    editor.setFont(font);
}

void EditorFont::change(int steps) {
    const int size = std::clamp(m_size + steps, kMin, kMax);
    // At a bound the clamp returns the old size, so nothing is applied or saved; e.g. 40 + 1 stays
    // 40.
    if (size == m_size)
        return;
    m_size = size;
    for (const QPointer<SqlEditor>& editor : m_editors)
        if (editor)
            apply(*editor);
    runCommand([this] { save(); }); // a settings file it cannot write is said
}

void EditorFont::save() const { Settings::editorFontSize.write(QString::number(m_size)); }

bool EditorFont::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::ControlModifier) || (key->modifiers() & Qt::AltModifier))
            return false;
        switch (key->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal: change(1); return true;
        case Qt::Key_Minus: change(-1); return true;
        default: return false;
        }
    }
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        const int delta = wheel->angleDelta().y();
        if (delta != 0)
            change(delta > 0 ? 1 : -1);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
