/*
 * Turns any exception from a command into either silence or one error message, so a failing
 * command never unwinds into the event loop.
 */
#include "platform/gui/commandrunner.h"

#include "platform/errors.h"
#include "platform/gui/dialogs.h"

QString errorDisplayText(const QString& message) {
    // A trailing '.', '!', ',' or blank sorts at or below '.', so "Falhou!" stays as it is while
    // "Falhou" becomes "Falhou.".
    if (message.isEmpty() || message.back() <= QLatin1Char('.'))
        return message;
    return message + QLatin1Char('.');
}

bool runCommand(const std::function<void()>& handler) noexcept {
    try {
        try {
            handler();
            return true;
        } catch (const Abort&) {
        } catch (const std::exception& e) {
            dialogs().showError(errorDisplayText(errorMessage(e)));
        } catch (...) {
            dialogs().showError(errorDisplayText(QStringLiteral("Erro desconhecido")));
        }
    } catch (...) {
        // The display itself failed; nothing sensible is left to show.
    }
    return false;
}
