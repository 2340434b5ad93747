#pragma once

#include <QList>
#include <QString>

#include <functional>

class PasswordEdit;
class QDialog;
class QGroupBox;
class QPushButton;
class QWidget;
class UpperLineEdit;

// What both login dialogs show alike: the group "Banco de Dados" with the
// labels of server, user and password, the user and password fields, and OK
// and Cancel under the group. Each dialog puts its own server control in.
class LoginBlock {
public:
    struct Names {
        const char* user;     // the user field's object name
        const char* password; // the password field's
    };

    // The group at groupTop, the buttons at buttonsTop. makeServers makes the
    // dialog's server controls in the group, placed beside "Servidor:". OK
    // closes the dialog accepted after confirm, even when confirm fails.
    LoginBlock(QDialog& dialog, int groupTop, int buttonsTop, Names names,
               const std::function<QList<QWidget*>(QGroupBox* group)>& makeServers,
               std::function<void()> confirm);
    // The group and its fields take the dialog's width, the buttons keep to
    // its right edge.
    void fitWidth(int width);

    QGroupBox* group;
    UpperLineEdit* user;
    PasswordEdit* password;
    QPushButton* ok;
    QPushButton* cancel;

private:
    QList<QWidget*> m_servers;
};
