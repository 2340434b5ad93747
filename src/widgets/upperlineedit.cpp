#include "widgets/upperlineedit.h"

#include "platform/textcase.h"

UpperLineEdit::UpperLineEdit(QWidget* parent) : QLineEdit(parent) {
    // Typed or put there by the program (a setting written by hand), alike.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString upper = TextCase::localeUpper(text);
        if (upper != text) {
            const int cursor = cursorPosition();
            setText(upper);
            setCursorPosition(cursor);
        }
    });
}
