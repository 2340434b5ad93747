#include "connection/connectcommand.h"

#include "connection/aliascombo.h"
#include "connection/tfrmlogin.h"
#include "connection/upperlineedit.h"
#include "engine/database.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <QLineEdit>

void ConnectCommand::btConnectionClick() {
    m_db.setConnected(false);
    if (dialogs().exec(m_login) != QDialog::Accepted)
        return;

    QStringList params;
    m_db.setAliasName(m_login.AliasAtual);
    switch (m_login.databaseKind()) {
    case kindOracle:
        params << QStringLiteral("SERVER NAME=") + m_login.DBServidorOracle->text();
        break;
    case kindPostgreSQL:
        params << QStringLiteral("SERVER NAME=") + m_login.DBServidorPostgreSQL->text();
        break;
    default:
        m_db.setAliasName(m_login.DBServidorOutros->text());
        break;
    }
    params << QStringLiteral("USER NAME=") + m_login.edtusuario->text()
           << QStringLiteral("PASSWORD=") + m_login.edtsenha->text();
    m_db.setParams(params);

    try {
        m_db.setConnected(true);
    } catch (const std::exception& e) {
        const auto* app = dynamic_cast<const AppError*>(&e);
        dialogs().showMessage(QStringLiteral("Não foi possível Fazer a Conexão. Erro: ") +
                              (app ? app->message() : QString::fromLocal8Bit(e.what())));
        throw Abort();
    }
}
