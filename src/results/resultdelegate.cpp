/*
 * Edits cells of the result grid. The beginEdit callback decides whether an editor opens at all.
 * m_editor tracks the open editor so commitOpenEditor and revertOpenEditor can act on it from
 * outside. setModelData records in m_posted whether the model accepted the value, and
 * commitOpenEditor reads it right after emitting commitData. eventFilter takes Enter and Escape
 * inside the editor.
 */
#include "results/resultdelegate.h"

#include <QKeyEvent>
#include <QMetaProperty>

ResultDelegate::ResultDelegate(BeginEdit beginEdit, QObject* parent)
    : QStyledItemDelegate(parent), m_beginEdit(std::move(beginEdit)) {}

QWidget* ResultDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // A refusal from beginEdit (record not put into edit) means no editor opens.
    if (!m_beginEdit(index))
        return nullptr;
    m_editor = QStyledItemDelegate::createEditor(parent, option, index);
    return m_editor;
}

void ResultDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // The tracked pointer is cleared only when its own editor is destroyed.
    if (editor == m_editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool ResultDelegate::commitOpenEditor() {
    QWidget* editor = m_editor;
    if (!editor)
        return true;
    // m_posted is set to true before the emit, because the view's commitData handling calls
    // setModelData synchronously and overwrites it. When no setModelData runs, the commit counts
    // as accepted.
    m_posted = true;
    emit commitData(editor);
    // A value the field cannot take stays in the open editor, typed as it was.
    if (!m_posted)
        return false;
    emit closeEditor(editor, NoHint);
    return true;
}

void ResultDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
    const QByteArray property = editor->metaObject()->userProperty().name();
    // The editor's user property (a line edit's text, for instance) is the value handed to the
    // model.
    m_posted = model->setData(index, editor->property(property.constData()), Qt::EditRole);
}

void ResultDelegate::revertOpenEditor() {
    if (QWidget* editor = m_editor)
        emit closeEditor(editor, RevertModelCache);
}

bool ResultDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The cell is committed and closed before enterPressed, so the grid moves on only
            // after the editor is gone.
            emit commitData(editor);
            emit closeEditor(editor, NoHint);
            emit enterPressed();
            return true;
        }
        if (key == Qt::Key_Escape) {
            // Escape discards the typed text, then escapePressed lets the grid cancel an unchanged
            // record.
            emit closeEditor(editor, RevertModelCache);
            emit escapePressed();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
