#include "platform/gui/typedtext.h"

#include <QLineEdit>

#include <algorithm>

namespace {

bool sameLetter(QChar a, QChar b) { return a == b || a.toUpper() == b.toUpper(); }

} // namespace

TypedText::TypedText(QLineEdit& field) : QObject(&field), m_field(field), m_typed(field.text()) {
    // The user's edit arrives before the field changes its case; a text the
    // program sets is taken as it is.
    connect(&field, &QLineEdit::textEdited, this, &TypedText::follow);
    connect(&field, &QLineEdit::textChanged, this, [this](const QString& shown) {
        if (m_typed.compare(shown, Qt::CaseInsensitive) != 0)
            m_typed = shown;
    });
}

// The part that changed is taken as shown (it holds what was just typed or
// pasted, before the field changes its case); the rest keeps its case.
void TypedText::follow(const QString& shown) {
    const qsizetype shorter = std::min(shown.size(), m_typed.size());
    qsizetype head = 0;
    while (head < shorter && sameLetter(shown[head], m_typed[head]))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head &&
           sameLetter(shown[shown.size() - 1 - tail], m_typed[m_typed.size() - 1 - tail]))
        ++tail;
    m_typed =
        m_typed.left(head) + shown.mid(head, shown.size() - head - tail) + m_typed.right(tail);
}

QString TypedText::text() const {
    // A field whose text differs in more than case was changed some other way.
    return m_typed.compare(m_field.text(), Qt::CaseInsensitive) == 0 ? m_typed : m_field.text();
}
