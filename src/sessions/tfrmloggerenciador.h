#pragma once

#include "engine/loginparams.h"

#include <QDialog>

#include <memory>

class TypedText;

class EditorHost;
class LoginBlock;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TDMGerenciador;
class UpperLineEdit;

// The session manager's login dialog: server, user and password of the
// manager's own connection. A new one is made for every manager login; after
// a successful login it stays hidden while it owns the session window.
class TfrmlogGerenciador : public QDialog {
    Q_OBJECT
public:
    // editors: the main window's editors, for the session window's account hint.
    TfrmlogGerenciador(TDMGerenciador& data, EditorHost& editors, QWidget* parent = nullptr);
    ~TfrmlogGerenciador() override;

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormClose();
    void btnOKClick();
    void btnCancelClick();
    bool FormKeyDown(QWidget* focused, int key);
    void EdServidorKeyPress();
    // What OK logs in with: the typed server under the manager's alias.
    LoginParams loginParams() const;
    void edusuarioKeyPress();

    QGroupBox* GroupBox1;
    UpperLineEdit* EdServidor;
    UpperLineEdit* edusuario;
    QLineEdit* edsenha;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void done(int result) override;
    // Esc or a close by the window system: the same as Cancel.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();

    TDMGerenciador& m_data;
    EditorHost& m_editors;
    std::unique_ptr<LoginBlock> m_block;
    TypedText* m_typedUser = nullptr; // the user name in the case it was typed
};
