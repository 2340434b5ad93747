/*
 * Holds the process-wide Dialogs seam in a function-local pointer. A Qt implementation, built on
 * the first call to dialogs(), is the fallback whenever no replacement is installed.
 */
#include "platform/gui/dialogs.h"

#include "platform/gui/qtdialogs.h"

namespace {
Dialogs*& current() {
    static Dialogs* installed = nullptr;
    return installed;
}
} // namespace

QString msgTypeCaption(MsgType type) {
    switch (type) {
    case MsgType::Warning: return QStringLiteral("Aviso");
    case MsgType::Error: return QStringLiteral("Erro");
    case MsgType::Information: return QStringLiteral("Informação");
    case MsgType::Confirmation: return QStringLiteral("Confirmação");
    }
    // Reached only with a value outside the four enumerators, which gets an empty caption.
    return {};
}

Dialogs& dialogs() {
    static QtDialogs qt;
    return current() ? *current() : qt;
}

Dialogs* setDialogs(Dialogs* replacement) {
    Dialogs* previous = current();
    current() = replacement;
    return previous;
}
