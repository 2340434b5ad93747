/*
 * Builds the part both login dialogs share, every widget a child of the dialog or its group so Qt
 * deletes it with them; fitWidth later stretches the fixed positions set here.
 */
#include "widgets/loginblock.h"

#include "widgets/buttonpictures.h"
#include "widgets/passwordedit.h"
#include "widgets/upperlineedit.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

LoginBlock::LoginBlock(QDialog& dialog, int groupTop, int buttonsTop, Names names,
                       const std::function<QList<QWidget*>(QGroupBox* group)>& makeServers,
                       std::function<void()> confirm) {
    group = new QGroupBox(QStringLiteral("Banco de Dados"), &dialog);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setGeometry(4, groupTop, 252, 110);
    const char* labels[] = {"Servidor:", "Usuário:", "Senha:"};
    // The labels stand 28 pixels apart, at y 22, 50 and 78, the rows of the server control and the
    // user and password fields.
    for (int i = 0; i < 3; ++i)
        (new QLabel(QString::fromUtf8(labels[i]), group))->setGeometry(10, 22 + i * 28, 56, 21);
    // makeServers runs once the group exists; every control it returns is put on the server row,
    // all at the same place.
    m_servers = makeServers(group);
    for (QWidget* server : m_servers) {
        server->setGeometry(70, 22, 170, 21);
        server->setToolTip(QStringLiteral("Selecione aqui o local de trabalho"));
    }

    user = new UpperLineEdit(group);
    user->setObjectName(QLatin1String(names.user));
    user->setGeometry(70, 50, 170, 21);
    user->setToolTip(
        QStringLiteral("Digite aqui o seu nome para identificação no banco de dados e no Zelmar"));
    password = new PasswordEdit(group);
    password->setObjectName(QLatin1String(names.password));
    password->setGeometry(70, 78, 170, 21);
    password->setToolTip(QStringLiteral("Digite aqui a senha de acesso ao banco de dados"));

    ok = new QPushButton(ButtonPictures::checkMark(), QStringLiteral("O&K"), &dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setToolTip(QStringLiteral("Efetuar Login"));
    ok->setGeometry(96, buttonsTop, 75, 25);
    cancel = new QPushButton(QStringLiteral("&Cancelar"), &dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setToolTip(QStringLiteral("Cancelar"));
    cancel->setGeometry(178, buttonsTop, 75, 25);
    // No default button to begin with: Enter walks the fields.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // confirm is moved into the handler, which runs it with the result already Accepted and then
    // closes the dialog accepted whatever confirm did.
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, confirm = std::move(confirm)] {
        dialog.setResult(QDialog::Accepted);
        confirm();
        dialog.done(QDialog::Accepted);
    });
}

// Widths keep the constructor's margins: fitWidth(260) gives a 252-pixel group, 170-pixel fields,
// OK at x 96 and Cancel at 178, just as built.
void LoginBlock::fitWidth(int width) {
    group->setFixedWidth(width - 8);
    for (QWidget* field : m_servers)
        field->setFixedWidth(width - 90);
    user->setFixedWidth(width - 90);
    password->setFixedWidth(width - 90);
    cancel->move(width - 82, cancel->y());
    ok->move(width - 164, ok->y());
}
