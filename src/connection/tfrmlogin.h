#pragma once

#include "engine/loginparams.h"
#include "sql/databasekind.h"

#include <QDialog>

#include <memory>

class TypedText;

class AliasCombo;
class LoginBlock;
class QGroupBox;
class QLineEdit;
class QPushButton;
class RadioGroup;
class Session;
class StatusPanels;
class UpperLineEdit;

// The login dialog: database kind, server, user and password of the main
// connection. Created once at start-up and reused; it keeps the password in
// memory only.
class Tfrmlogin : public QDialog, public KindSource {
    Q_OBJECT
public:
    // Discovers the aliases of the session (the engine's default one unless given).
    explicit Tfrmlogin(QWidget* parent = nullptr, Session* session = nullptr);
    ~Tfrmlogin() override;

    // The main window's parts the dialog writes to: status panels 3, 5 and 7
    // and the session manager button.
    void attach(StatusPanels* panels, QWidget* btcatap);

    // KindSource: the item index of rgTipoBanco.
    int databaseKind() const override;
    // Chooses the item of rgTipoBanco (running the kind change when it differs).
    void setDatabaseKind(int kind);

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormClose();
    void rgTipoBancoClick();
    void btnOKClick();
    void edtsenhaEnter();
    bool FormKeyDown(QWidget* focused, int key);

    // The server text of the selected kind.
    QString serverText() const;
    // What the confirmed dialog logs in with: Outros names the alias itself,
    // the other kinds a server under the alias btnOKClick chose.
    LoginParams loginParams() const;
    QWidget* serverControl(int kind) const;

    // Process-wide alias values.
    QString AliasOracle;
    QString AliasPostgreSQL;
    QString AliasOutros;
    QString AliasAtual;

    RadioGroup* rgTipoBanco;
    QGroupBox* GroupBox1;
    UpperLineEdit* DBServidorOracle;
    AliasCombo* DBServidorPostgreSQL;
    AliasCombo* DBServidorOutros;
    UpperLineEdit* edtusuario;
    QLineEdit* edtsenha;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void watchKeys(QWidget* w);

    Session* m_session;
    std::unique_ptr<LoginBlock> m_block;
    TypedText* m_typedUser = nullptr; // the user name in the case it was typed
    StatusPanels* m_panels = nullptr;
    QWidget* m_btcatap = nullptr;
};
