#include "widgets/upperlineedit.h"

#include "platform/textcase.h"

UpperLineEdit::UpperLineEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = TextCase::localeUpper(text);
        if (upper != text) {
            const int cursor = cursorPosition();
            setText(upper);
            setCursorPosition(cursor);
        }
    });
}
