/*
 * Disconnects first, then asks for a login; once it is accepted, connects with the dialog's
 * parameters, showing any error message before throwing Abort.
 */
#include "connection/connectcommand.h"

#include "connection/tfrmlogin.h"
#include "engine/database.h"
#include "platform/errors.h"
#include "platform/gui/dialogs.h"

void ConnectCommand::btConnectionClick() {
    m_db.setConnected(false);
    if (dialogs().exec(m_login) != QDialog::Accepted)
        return;

    m_db.setLogin(m_login.loginParams());

    try {
        m_db.setConnected(true);
    } catch (const std::exception& e) {
        dialogs().showMessage(QStringLiteral("Não foi possível Fazer a Conexão. Erro: ") +
                              errorMessage(e));
        throw Abort();
    }
}
