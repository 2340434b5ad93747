#include "connection/aliascombo.h"

#include "platform/textcase.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>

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
    connect(lineEdit(), &QLineEdit::textEdited, this, &AliasCombo::typed);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_last = t; });
}

void AliasCombo::setAliases(const QStringList& names) {
    clear();
    addItems(names);
    setCurrentIndex(-1);
    setText(QString());
}

void AliasCombo::setText(const QString& text) { lineEdit()->setText(text); }

void AliasCombo::typed(const QString& text) {
    QLineEdit* edit = lineEdit();
    int cursor = edit->cursorPosition();
    QString wanted = TextCase::localeUpper(text);
    // Typing stops at three characters; a name chosen from the list is longer.
    if (wanted.size() > maxTyped && wanted.size() > m_last.size()) {
        cursor -= int(wanted.size() - m_last.size());
        wanted = m_last;
    }
    if (wanted != text) {
        edit->setText(wanted);
        edit->setCursorPosition(std::clamp(cursor, 0, int(wanted.size())));
    }
    if (!wanted.isEmpty() && count() > 0) {
        m_completer->setCompletionPrefix(wanted);
        m_completer->complete();
    }
}
