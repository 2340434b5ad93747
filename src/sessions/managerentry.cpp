#include "sessions/managerentry.h"

#include "platform/errors.h"
#include "platform/gui/dialogs.h"
#include "sessions/sessionrefs.h"
#include "sessions/tfrmgerenciador.h"
#include "sessions/tfrmloggerenciador.h"

#include <QDialog>

namespace {

void bringForward(QWidget* window) {
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void SessionManager::btcatapClick(QWidget* mainWindow, EditorHost& editors) {
    try {
        if (frmlogGerenciador) {
            if (!frmGerenciador)
                throw AppError(QStringLiteral("frmGerenciador"));
            bringForward(frmGerenciador);
            return;
        }
        if (!DMGerenciador)
            throw AppError(QStringLiteral("DMGerenciador"));
        auto* dialog = new TfrmlogGerenciador(*DMGerenciador, editors, mainWindow);
        frmlogGerenciador = dialog;
        const int result = dialogs().exec(*dialog);
        if (result != QDialog::Accepted && frmlogGerenciador == dialog) {
            // Closed without its Cancel button: still a cancel.
            frmGerenciador = nullptr;
            frmlogGerenciador = nullptr;
        }
        if (frmlogGerenciador != dialog) {
            // Failed, cancelled, or its window has closed already: nothing to own.
            delete dialog;
        } else if (frmGerenciador) {
            bringForward(frmGerenciador);
        }
        // Otherwise the window could not be made; the references keep saying
        // so, and the dialog stays, hidden.
    } catch (...) {
        dialogs().showMessage(QStringLiteral("Erro ao tentar exibir a tela de Login!!"));
    }
}
