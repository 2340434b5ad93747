/*
 * Builds the login dialog and keeps its kind, server and user in step with the saved settings and
 * the main window. The constructor builds the widgets, then FormCreate fills the alias lists from
 * the session. Each show centres the dialog and restores the last kind, server and user through
 * FormShow, and done saves them back through FormClose. Choosing a kind shows only that kind's
 * server field. The OK handler settles the current alias and fills the status panels. Key presses
 * from every watched field reach FormKeyDown, which moves focus on Enter and cancels on Escape.
 */
#include "connection/tfrmlogin.h"

#include "connection/aliascombo.h"
#include "connection/radiogroup.h"
#include "engine/session.h"
#include "platform/gui/commandrunner.h"
#include "platform/gui/statuspanels.h"
#include "platform/gui/typedtext.h"
#include "platform/settings.h"
#include "platform/textcase.h"
#include "widgets/loginblock.h"
#include "widgets/passwordedit.h"
#include "widgets/upperlineedit.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The captions rgTipoBanco is compared against to tell Oracle and Outros apart; any other caption
// counts as PostgreSQL.
const QString kOracle = QStringLiteral("Oracle");
const QString kOutros = QStringLiteral("Outros");

// The settings' names of the three kinds, by index.
const QString kKindKeys[] = {QStringLiteral("ORACLE"), QStringLiteral("POSTGRESQL"),
                             QStringLiteral("Outros")};

} // namespace

Tfrmlogin::Tfrmlogin(QWidget* parent, Session* session)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_session(session ? session : &Session::defaultSession()) {
    setObjectName(QStringLiteral("frmlogin"));
    setWindowTitle(QStringLiteral("Inicialização"));
    buildControls();
    // FormCreate must follow buildControls: its setItemIndex emits clicked, and the slot connected
    // there runs rgTipoBancoClick.
    FormCreate();
}

Tfrmlogin::~Tfrmlogin() = default;

void Tfrmlogin::attach(StatusPanels* panels, QWidget* btcatap) {
    m_panels = panels;
    m_btcatap = btcatap;
    rgTipoBancoClick(); // the button follows the kind from the start
}

void Tfrmlogin::buildControls() {
    // The width can range from 231 to 260, while the height stays fixed at 200.
    resize(260, 200);
    setMinimumSize(231, 200);
    setMaximumSize(260, 200);

    rgTipoBanco = new RadioGroup(QStringLiteral("Tipo Banco"),
                                 {kOracle, QStringLiteral("PostgreSQL"), kOutros}, 3, this);
    rgTipoBanco->setObjectName(QStringLiteral("rgTipoBanco"));
    rgTipoBanco->setGeometry(4, 2, 252, 42);

    m_block = std::make_unique<LoginBlock>(
        *this, 48, 166, LoginBlock::Names{"edtusuario", "edtsenha"},
        [this](QGroupBox* group) {
            DBServidorOracle = new UpperLineEdit(group);
            DBServidorOracle->setObjectName(QStringLiteral("DBServidorOracle"));
            DBServidorPostgreSQL = new AliasCombo(group);
            DBServidorPostgreSQL->setObjectName(QStringLiteral("DBServidorPostgreSQL"));
            DBServidorOutros = new AliasCombo(group);
            DBServidorOutros->setObjectName(QStringLiteral("DBServidorOutros"));
            return QList<QWidget*>{DBServidorOracle, DBServidorPostgreSQL, DBServidorOutros};
        },
        [this] { runCommand([this] { btnOKClick(); }); });
    GroupBox1 = m_block->group;
    edtusuario = m_block->user;
    m_typedUser = new TypedText(*edtusuario);
    edtsenha = m_block->password;
    btnOK = m_block->ok;
    btnCancel = m_block->cancel;
    // Oracle's field starts out visible; the other two appear only when their kind is chosen.
    DBServidorPostgreSQL->hide();
    DBServidorOutros->hide();
    // Entering the password field makes OK the default button, which FormKeyDown checks so that
    // Enter then confirms.
    connect(m_block->password, &PasswordEdit::entered, this, [this] { edtsenhaEnter(); });

    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(rgTipoBanco, &RadioGroup::clicked, this,
            [this] { runCommand([this] { rgTipoBancoClick(); }); });

    // Tab goes through the three kind buttons, then Oracle's server, user and password, then the
    // two server combos, then the buttons.
    QWidget* order[] = {rgTipoBanco->item(0),
                        rgTipoBanco->item(1),
                        rgTipoBanco->item(2),
                        DBServidorOracle,
                        edtusuario,
                        edtsenha,
                        DBServidorPostgreSQL,
                        DBServidorOutros,
                        btnOK,
                        btnCancel};
    // The ten widgets give nine setTabOrder links, each to the next one.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (QWidget* w : order)
        watchKeys(w);
}

void Tfrmlogin::watchKeys(QWidget* w) {
    w->installEventFilter(this);
    // An editable combo takes keys in its line edit, so that is watched as well; eventFilter maps
    // it back to the combo.
    if (auto* combo = qobject_cast<QComboBox*>(w))
        watchKeys(combo->lineEdit());
}

int Tfrmlogin::databaseKind() const { return rgTipoBanco->itemIndex(); }

void Tfrmlogin::setDatabaseKind(int kind) { rgTipoBanco->setItemIndex(kind); }

// Any kind other than Oracle and PostgreSQL, including -1 before a choice, maps to the Outros
// combo.
QWidget* Tfrmlogin::serverControl(int kind) const {
    switch (kind) {
    case kindOracle: return DBServidorOracle;
    case kindPostgreSQL: return DBServidorPostgreSQL;
    default: return DBServidorOutros;
    }
}

QString Tfrmlogin::serverText() const {
    switch (databaseKind()) {
    case kindOracle: return DBServidorOracle->text();
    case kindPostgreSQL: return DBServidorPostgreSQL->text();
    default: return DBServidorOutros->text();
    }
}

LoginParams Tfrmlogin::loginParams() const {
    // For Outros the combo text is the alias itself; for the other kinds AliasAtual, set by
    // btnOKClick, names the alias, and the field gives the server.
    LoginParams p = databaseKind() == kindOutros
                        ? LoginParams::forAlias(serverText(), edtusuario->text(), edtsenha->text())
                        : LoginParams::forServer(AliasAtual, serverText(), edtusuario->text(),
                                                 edtsenha->text());
    p.typedUser = m_typedUser->text();
    return p;
}

// --- Alias discovery ---------------------------------------------------------

void Tfrmlogin::FormCreate() {
    const QStringList names = m_session->GetAliasNames();
    QStringList postgres;
    DBServidorOracle->clear();
    // Every PostgreSQL alias goes into that list, and AliasPostgreSQL keeps the last one found, in
    // ASCII upper case.
    for (const QString& name : names)
        if (m_session->aliasDriverKind(name) == DriverKind::PostgreSQL) {
            postgres << name;
            AliasPostgreSQL = TextCase::asciiUpper(name);
        }
    // Likewise AliasOracle ends as the last Oracle alias; the Outros list gets every alias of
    // every kind.
    for (const QString& name : names)
        if (m_session->aliasDriverKind(name) == DriverKind::Oracle)
            AliasOracle = TextCase::asciiUpper(name);
    DBServidorPostgreSQL->setAliases(postgres);
    DBServidorOutros->setAliases(names);
    // Because m_index starts at -1, choosing Oracle here counts as a change and runs the kind
    // change.
    rgTipoBanco->setItemIndex(kindOracle);
}

// --- Settings ----------------------------------------------------------------

void Tfrmlogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_btcatap) {
        // The dialog is centred on the frame of the window that holds the session manager button.
        const QRect over = m_btcatap->window()->frameGeometry();
        move(over.center() - rect().center());
    }
    runCommand([this] { FormShow(); });
}

void Tfrmlogin::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The groups and fields follow the width the user gives the dialog.
    const int w = width();
    // At the largest width, 260, the radio group is 252 wide, the same as its first geometry at x
    // 4.
    rgTipoBanco->setFixedWidth(w - 8);
    m_block->fitWidth(w);
}

void Tfrmlogin::FormShow() {
    const QString kind = Settings::loginKind.read();
    const QString server = Settings::loginServer.read();
    // When no key matches, neither the server nor the kind changes, and the kind stays as
    // FormCreate or the last use left it.
    for (int i = 0; i < 3; ++i)
        if (kind == kKindKeys[i]) { // exact: another letter case changes nothing
            if (i == kindOracle)
                DBServidorOracle->setText(server);
            else
                static_cast<AliasCombo*>(serverControl(i))->setText(server);
            rgTipoBanco->setItemIndex(i);
        }
    edtusuario->setText(Settings::loginUser.read());

    // Focus is set in rising priority, so the later check wins: an empty server beats an empty
    // user, which beats an empty password.
    if (edtsenha->text().isEmpty())
        edtsenha->setFocus();
    if (edtusuario->text().isEmpty())
        edtusuario->setFocus();
    if (serverText().isEmpty())
        serverControl(databaseKind())->setFocus();
}

void Tfrmlogin::done(int result) {
    runCommand([this] { FormClose(); }); // a failure is reported once; the dialog still closes
    QDialog::done(result);
}

void Tfrmlogin::FormClose() {
    const int kind = databaseKind();
    // The saved alias follows the kind: the Oracle or PostgreSQL alias from FormCreate or
    // btnOKClick, or the Outros driver name btnOKClick looked up.
    const QString alias = kind == kindOracle       ? AliasOracle
                          : kind == kindPostgreSQL ? AliasPostgreSQL
                                                   : AliasOutros;
    Settings::loginServer.write(serverText());
    Settings::loginAlias.write(alias);
    // The clamp keeps -1 or any larger index inside kKindKeys; -1 is saved as ORACLE.
    Settings::loginKind.write(kKindKeys[std::clamp(kind, 0, 2)]);
    Settings::loginUser.write(edtusuario->text());
}

// --- Kind change and confirm ---------------------------------------------------

void Tfrmlogin::rgTipoBancoClick() {
    // The kind is told by caption, not by index; before any choice itemText(-1) is empty, so the
    // PostgreSQL field would show.
    const QString item = rgTipoBanco->itemText(rgTipoBanco->itemIndex());
    const int shown = item == kOracle ? kindOracle : item == kOutros ? kindOutros : kindPostgreSQL;
    for (int k = 0; k < 3; ++k)
        serverControl(k)->setVisible(k == shown);
    // The session manager button is shown and enabled only for Oracle.
    if (m_btcatap) {
        m_btcatap->setVisible(shown == kindOracle);
        m_btcatap->setEnabled(shown == kindOracle);
    }
    serverControl(shown)->setFocus();
}

void Tfrmlogin::edtsenhaEnter() {
    btnOK->setAutoDefault(true);
    btnOK->setDefault(true);
}

void Tfrmlogin::btnOKClick() {
    // AliasPostgreSQL is taken again from its combo on every confirm, whatever kind is chosen, in
    // locale upper case.
    AliasPostgreSQL = TextCase::localeUpper(DBServidorPostgreSQL->text());
    const QString item = rgTipoBanco->itemText(rgTipoBanco->itemIndex());
    QString kind;
    if (item == kOracle) {
        AliasAtual = AliasOracle;
        kind = QStringLiteral("ORACLE");
    } else if (item == kOutros) {
        // An alias that does not exist is the connection's failure, told once;
        // the driver's name and the status bar keep what they had.
        if (!m_session->hasAlias(DBServidorOutros->text()))
            return;
        // For Outros the remembered value is the alias's driver name, not the alias.
        AliasOutros = m_session->GetAliasDriverName(DBServidorOutros->text());
        AliasAtual = AliasOutros;
        kind = QStringLiteral("OUTROS");
    } else {
        AliasAtual = AliasPostgreSQL;
        kind = QStringLiteral("POSTGRESQL");
    }
    if (m_panels) {
        m_panels->setPanelText(3, kind);
        m_panels->setPanelText(5, serverText());
        m_panels->setPanelText(7, edtusuario->text());
    }
}

// --- Keyboard -----------------------------------------------------------------

bool Tfrmlogin::FormKeyDown(QWidget* focused, int key) {
    if (key == Qt::Key_Escape) {
        btnCancel->click();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Enter on a focused button clicks that button, so Enter on Cancel still cancels after OK has
    // become default.
    if (auto* button = qobject_cast<QPushButton*>(focused)) {
        button->click();
    } else if (btnOK->isDefault()) {
        btnOK->click(); // once the password field has had the focus
    } else if (focused == DBServidorOracle || focused == DBServidorPostgreSQL ||
               focused == DBServidorOutros) {
        edtusuario->setFocus();
    } else if (focused == edtusuario) {
        edtsenha->setFocus();
    } else {
        // From any other widget, such as a kind button, Enter moves on in tab order.
        focusNextChild();
    }
    // Enter and Escape are always consumed; other keys go on to the watched widget.
    return true;
}

bool Tfrmlogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    // A combo box's typing field stands for the box itself.
    if (w && qobject_cast<QComboBox*>(w->parentWidget()))
        w = w->parentWidget();
    bool handled = false;
    // handled starts out false, so the key passes on unless FormKeyDown claims it.
    runCommand([&] { handled = FormKeyDown(w, static_cast<QKeyEvent*>(event)->key()); });
    return handled;
}
