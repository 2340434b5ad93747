/*
 * Turns an editable combo box into an upper-case alias field whose list, shared with a QCompleter,
 * pops up unfiltered as keys are typed. The constructor routes key presses from the box, its line
 * edit and the popup to eventFilter. eventFilter inserts printable keys itself, caps the typed
 * length at maxTyped, and queues dropDown to show the list once the key is finished. Enter over an
 * open list first takes the highlighted row through acceptListChoice, then resends Enter to the
 * line edit.
 */
#include "connection/aliascombo.h"

#include "platform/textcase.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

// The completer works on the combo's own model, so setAliases fills the box and the popup at once;
// NoInsert keeps Enter from adding typed text as a new item.
AliasCombo::AliasCombo(QWidget* parent) : QComboBox(parent), m_completer(new QCompleter(this)) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    view()->setMinimumWidth(200);
    m_completer->setModel(model());
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setMaxVisibleItems(8);
    m_completer->popup()->setMinimumWidth(200);
    setCompleter(m_completer);
    // Moving through the list must not rewrite the typed text; only a choice does.
    QObject::disconnect(m_completer, SIGNAL(highlighted(QString)), lineEdit(), nullptr);
    // Typed keys are checked before the field or the dropped list sees them.
    installEventFilter(this);
    lineEdit()->installEventFilter(this);
    m_completer->popup()->installEventFilter(this);
}

void AliasCombo::setAliases(const QStringList& names) {
    clear();
    addItems(names);
    setCurrentIndex(-1);
    setText(QString());
}

void AliasCombo::setText(const QString& text) { lineEdit()->setText(text); }

bool AliasCombo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QComboBox::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        m_completer->popup()->isVisible()) {
        acceptListChoice();
        // A copy of the key, sent after the popup is hidden, lets the line edit and its watchers
        // react to Enter as usual, while returning true drops the original.
        QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(lineEdit(), &again);
        return true;
    }
    const QString typed = key->text();
    // Only printable text without Ctrl or Alt is taken over here; navigation, deletion and
    // shortcuts go on to the normal handling.
    if (typed.isEmpty() || !typed.at(0).isPrint() ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return QComboBox::eventFilter(watched, event);
    QLineEdit* edit = lineEdit();
    // Typing stops at three characters; a name chosen from the list is longer.
    if (edit->text().size() - edit->selectedText().size() + typed.size() > maxTyped)
        return true;
    // The key is inserted by hand in upper case, and insert replaces any selected text.
    edit->insert(TextCase::localeUpper(typed));
    dropDown();
    return true;
}

void AliasCombo::acceptListChoice() {
    QAbstractItemView* list = m_completer->popup();
    const QModelIndex chosen = list->currentIndex();
    list->hide();
    // With no highlighted row the typed text stays, and the combo's current index is left as it
    // was.
    if (!chosen.isValid())
        return;
    const QString name = chosen.data().toString();
    // The exact, case-sensitive match selects the chosen row; setText then puts its full name in
    // the field.
    setCurrentIndex(findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    setText(name);
}

void AliasCombo::dropDown() {
    if (count() == 0)
        return;
    // After the key is done with, not from inside its handling.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The prefix is read only when the queued call runs, so it already holds the key that
            // was just inserted.
            m_completer->setCompletionPrefix(lineEdit()->text());
            m_completer->complete();
        },
        Qt::QueuedConnection);
}
