/*
 * On entering, the field drops any selection, puts the cursor after the last character and emits
 * entered.
 */
#include "widgets/passwordedit.h"

#include <QFocusEvent>

PasswordEdit::PasswordEdit(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

void PasswordEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    deselect();
    end(false);
    emit entered();
}
