#include "connection/connectcommand.h"

#include "connection/tfrmlogin.h"
#include "engine/database.h"
#include "platform/errors.h"
#include "platform/gui/dialogs.h"
#include "widgets/upperlineedit.h"

#include <QLineEdit>

void ConnectCommand::btConnectionClick() {
    m_db.setConnected(false);
    if (dialogs().exec(m_login) != QDialog::Accepted)
        return;

    QStringList params;
    m_db.setAliasName(m_login.AliasAtual);
    if (m_login.databaseKind() == kindOutros)
        m_db.setAliasName(m_login.serverText()); // the alias itself; no server line
    else
        params << QStringLiteral("SERVER NAME=") + m_login.serverText();
    params << QStringLiteral("USER NAME=") + m_login.edtusuario->text()
           << QStringLiteral("PASSWORD=") + m_login.edtsenha->text();
    m_db.setParams(params);

    try {
        m_db.setConnected(true);
    } catch (const std::exception& e) {
        dialogs().showMessage(QStringLiteral("Não foi possível Fazer a Conexão. Erro: ") +
                              errorMessage(e));
        throw Abort();
    }
}
