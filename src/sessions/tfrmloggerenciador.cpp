/*
 * Builds and runs the session manager's login dialog. The constructor lays out server, user and
 * password fields through a LoginBlock and keeps the last Oracle alias the default session lists.
 * Key presses in its five controls pass through eventFilter into FormKeyDown, so Enter walks the
 * fields and Esc cancels; every handler runs inside runCommand. OK reconnects the manager database
 * with loginParams and, on success, creates the session window as this dialog's child. A failure
 * or Cancel clears the shared frmGerenciador and frmlogGerenciador references, and done saves
 * alias, server and user before the dialog hides.
 */
#include "sessions/tfrmloggerenciador.h"

#include "engine/database.h"
#include "engine/session.h"
#include "platform/errors.h"
#include "platform/gui/commandrunner.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/typedtext.h"
#include "platform/settings.h"
#include "platform/textcase.h"
#include "sessions/sessionrefs.h"
#include "sessions/tdmgerenciador.h"
#include "sessions/tfrmgerenciador.h"
#include "widgets/loginblock.h"
#include "widgets/passwordedit.h"
#include "widgets/upperlineedit.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

TfrmlogGerenciador::TfrmlogGerenciador(TDMGerenciador& data, EditorHost& editors, QWidget* parent)
    // No system menu: the title bar has no buttons, the dialog closes only
    // through its own buttons and Esc.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_data(data),
      m_editors(editors) {
    setObjectName(QStringLiteral("frmlogGerenciador"));
    setWindowTitle(QStringLiteral("Login Gerenciador de Conexões"));
    buildControls();
    // FormCreate runs after buildControls and sets only AliasGerenciador; the fields are filled
    // later by FormShow, each time the dialog shows.
    FormCreate();
}

TfrmlogGerenciador::~TfrmlogGerenciador() {
    // The shared reference is cleared only while it still names this dialog, so a newer dialog
    // already stored there is kept.
    if (frmlogGerenciador == this)
        frmlogGerenciador = nullptr;
}

void TfrmlogGerenciador::buildControls() {
    // The dialog may shrink to 231 by 150 but never grows past its starting 260 by 170.
    resize(260, 170);
    setMinimumSize(231, 150);
    setMaximumSize(260, 170);

    // LoginBlock builds the group with the user and password fields, adds the server field the
    // first lambda returns, and wires OK to btnOKClick through runCommand; the pointers below are
    // copied from it.
    m_block = std::make_unique<LoginBlock>(
        *this, 4, 128, LoginBlock::Names{"edusuario", "edsenha"},
        [this](QGroupBox* group) {
            EdServidor = new UpperLineEdit(group);
            EdServidor->setObjectName(QStringLiteral("EdServidor"));
            return QList<QWidget*>{EdServidor};
        },
        [this] { runCommand([this] { btnOKClick(); }); });
    GroupBox1 = m_block->group;
    edusuario = m_block->user;
    // loginParams reads this for typedUser alongside the field's own text.
    m_typedUser = new TypedText(*edusuario);
    edsenha = m_block->password;
    btnOK = m_block->ok;
    btnCancel = m_block->cancel;

    // Cancel clears the references first and then closes through done, which saves the settings;
    // reject only clicks this button, so Esc and a window-system close take the same path.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        runCommand([this] { btnCancelClick(); });
        done(QDialog::Rejected);
    });

    // Tab order is server, user, password, OK, Cancel; only these five widgets get the filter.
    QWidget* order[] = {EdServidor, edusuario, edsenha, btnOK, btnCancel};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    // Key preview: the dialog sees every key before its controls.
    for (QWidget* w : order)
        w->installEventFilter(this);
}

// --- Alias, settings and focus ---------------------------------------------------

void TfrmlogGerenciador::FormCreate() {
    const Session& session = Session::defaultSession();
    // Every alias is checked and the last one with an Oracle driver wins, in ASCII upper case;
    // with none, AliasGerenciador stays empty and OK reports the error.
    for (const QString& name : session.GetAliasNames())
        if (session.aliasDriverKind(name) == DriverKind::Oracle)
            AliasGerenciador = TextCase::asciiUpper(name);
}

void TfrmlogGerenciador::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the dialog on its owner's top-level window, after the base class has shown it so
    // rect() has its size.
    if (QWidget* owner = parentWidget())
        move(owner->window()->frameGeometry().center() - rect().center());
    runCommand([this] { FormShow(); });
}

void TfrmlogGerenciador::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The group and its fields follow the width the user gives the dialog.
    m_block->fitWidth(width());
}

void TfrmlogGerenciador::FormShow() {
    EdServidor->setText(Settings::managerServer.read());
    edusuario->setText(Settings::managerUser.read());
    // Focus ends on the first empty field in the order server, user, password, since each later
    // check overrides the earlier one: with the server filled and the user empty, the user field
    // gets focus.
    if (edsenha->text().isEmpty())
        edsenha->setFocus();
    if (edusuario->text().isEmpty())
        edusuario->setFocus();
    if (EdServidor->text().isEmpty())
        EdServidor->setFocus();
}

void TfrmlogGerenciador::done(int result) {
    runCommand([this] { FormClose(); }); // a failure is reported once; the dialog still closes
    QDialog::done(result);               // hides it: it may own the session window
}

void TfrmlogGerenciador::reject() { btnCancel->click(); }

void TfrmlogGerenciador::FormClose() {
    // The alias saved is the one FormCreate found, not typed; server and user are saved even after
    // a failed login, and the password never is.
    Settings::managerAlias.write(AliasGerenciador);
    Settings::managerServer.write(EdServidor->text());
    Settings::managerUser.write(edusuario->text());
}

// --- Login and cancel ---------------------------------------------------------------

LoginParams TfrmlogGerenciador::loginParams() const {
    LoginParams p = LoginParams::forServer(AliasGerenciador, EdServidor->text(), edusuario->text(),
                                           edsenha->text());
    p.typedUser = m_typedUser->text();
    return p;
}

void TfrmlogGerenciador::btnOKClick() {
    try {
        Database& db = *m_data.DBGerenciador;
        // Disconnects first so the login values below apply to a new connection, whatever was open
        // before.
        db.setConnected(false);
        if (AliasGerenciador.isEmpty()) {
            // The declared password goes all the same.
            db.setLogin(LoginParams::forAlias(db.AliasName(), QString(), QString()));
            throw AppError(QStringLiteral("Nenhum alias com DRIVER=ORACLE está configurado."));
        }
        db.setLogin(loginParams());
        db.setConnected(true);
    } catch (const std::exception& e) {
        // Every failure, the missing alias included, ends here: the message is shown and both
        // references are cleared as Cancel does, while the dialog stays open.
        dialogs().showMessage(QStringLiteral("Não foi possível Efetuar Login. Erro: ") +
                              errorMessage(e));
        frmGerenciador = nullptr;
        frmlogGerenciador = nullptr;
        return;
    }
    // When a session window already exists nothing more is done; the login only renewed the
    // connection beneath it.
    if (frmGerenciador)
        return;
    try {
        // Owned by this dialog, which therefore stays alive, hidden, while it is open.
        frmGerenciador = new TfrmGerenciador(m_data, m_editors, this);
        frmGerenciador->show(); // its first listing and the NDKILL check run here
    } catch (...) {
        // No window; the references say so to the next entry command.
    }
}

void TfrmlogGerenciador::btnCancelClick() {
    // Only clears the references; the Cancel button's handler calls done right after.
    frmGerenciador = nullptr;
    frmlogGerenciador = nullptr;
}

// --- Keyboard -------------------------------------------------------------------------

bool TfrmlogGerenciador::FormKeyDown(QWidget* focused, int key) {
    if (key == Qt::Key_Escape) {
        // Esc goes through the Cancel button, the same path as a click.
        btnCancel->click();
        return true;
    }
    // Any key other than Esc, Return and Enter returns false and reaches the focused control.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Enter presses a focused button and moves server to user and user to password; from the
    // password it moves to OK, so a second Enter logs in.
    if (auto* button = qobject_cast<QPushButton*>(focused))
        button->click();
    else if (focused == EdServidor)
        EdServidorKeyPress();
    else if (focused == edusuario)
        edusuarioKeyPress();
    else
        focusNextChild();
    return true; // swallowed: no beep
}

void TfrmlogGerenciador::EdServidorKeyPress() { edusuario->setFocus(); }

void TfrmlogGerenciador::edusuarioKeyPress() { edsenha->setFocus(); }

bool TfrmlogGerenciador::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    bool handled = false;
    // handled starts false, so when FormKeyDown does not finish, the key is not swallowed.
    runCommand([&] {
        handled =
            FormKeyDown(qobject_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)->key());
    });
    return handled;
}
