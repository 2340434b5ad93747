// The session window against an Oracle alias served over ODBC by the test
// PostgreSQL: a database and a login role with upper-case names (the login
// fields upper-case what is typed), a stand-in V$SESSION view and a zm_usu
// table.
#include "engine/query.h"
#include "managerfixture.h"
#include "sessions/sessionlistmodel.h"
#include "support/pgtest.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUuid>
#include <optional>

namespace {

struct Row {
    int sid;
    const char* osuser;
    int serial;
    const char* username; // nullptr: a background process
    const char* program;
    const char* status;
};

// What the server holds; the list leaves out NDKILL and the background process.
const Row kSessions[] = {
    {50, "bruno", 300, "VENDAS", "zelmar.exe", "INACTIVE"},
    {27, "maria", 4051, "CAIXA01", "zelmar.exe", "ACTIVE"},
    {12, "root", 77, "NDKILL", "vantelo.exe", "ACTIVE"},
    {41, "ana", 12, "GERENCIA", "qelvo.exe", "SNIPED"},
    {1, "oracle", 1, nullptr, "ORACLE.EXE (PMON)", "ACTIVE"},
    {31, "joao", 118, "ESTOQUE", "sqlplus.exe", "INACTIVE"},
    {40, "ana", 9, "FISCAL", "qelvo.exe", "KILLED"},
};

// A fixture that creates one uniquely named database and login role for the whole suite. Each test
// then rebuilds the view and tables in that database, grants the role read access, declares the
// two aliases and starts the main window.
class SessionWindow : public ManagerFixture<MainWindowFixture> {
protected:
    // Left empty when the environment names no test server; every test then skips in SetUp.
    static inline std::optional<PgTestServer> server;
    static inline QString database, role, password;

    static void SetUpTestSuite() {
        server = PgTestServer::fromEnvironment();
        if (!server)
            return;
        // The suffix is upper-cased so that the database and role names are all capitals. That
        // matches what the upper-casing login fields produce. Ten UUID characters keep concurrent
        // runs apart.
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10).toUpper();
        database = QStringLiteral("ZELMAR_") + suffix;
        role = QStringLiteral("GERENTE_") + suffix;
        password = QStringLiteral("Pw") + QUuid::createUuid().toString(QUuid::Id128).left(14);
        PgAdmin admin(*server);
        ASSERT_TRUE(admin.ok()) << admin.error().toStdString();
        // The name is quoted so PostgreSQL keeps its capitals instead of folding it to lower case.
        admin.exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(role, password));
        admin.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(database));
    }

    static void TearDownTestSuite() {
        if (!server)
            return;
        PgAdmin admin(*server);
        // WITH (FORCE) drops the database even while connections to it, such as the manager's,
        // remain open.
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(database));
        admin.exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(role));
    }

    void SetUp() override {
        MainWindowFixture::SetUp();
        if (!server)
            GTEST_SKIP() << PgTestServer::missingReason().toStdString();
        // This is a copy of the server settings pointed at the suite's database, so that admin's
        // statements act inside it.
        PgTestServer inManagerDb = *server;
        inManagerDb.database = database;
        admin = std::make_unique<PgAdmin>(inManagerDb);
        ASSERT_TRUE(admin->ok()) << admin->error().toStdString();
        // A fresh stand-in for every test.
        onServer(QStringLiteral(
            "DROP VIEW IF EXISTS \"v$session\"; DROP TABLE IF EXISTS sessoes, zm_usu;"
            "CREATE TABLE sessoes (sid integer, osuser varchar(30), \"SERIAL#\" integer,"
            " username varchar(30), program varchar(48), status varchar(8));"
            "CREATE VIEW \"v$session\" AS"
            " SELECT sid, osuser, \"SERIAL#\", username, program, status FROM sessoes;"
            "CREATE TABLE zm_usu (apeusu varchar(30) PRIMARY KEY, nomusu varchar(60));"
            "INSERT INTO zm_usu VALUES ('NDKILL', 'Encerra sessões'), ('ANA', 'Ana');"));
        // The rows include NDKILL and a background process with a null user name, neither of which
        // the list should show.
        for (const Row& r : kSessions)
            addSession(r);
        // The view and tables were just recreated, which drops any earlier grants, so the role
        // must be granted read access again.
        grantToManager();
        // ZELMARORA is declared as an Oracle alias but is reached through the PostgreSQL Unicode
        // ODBC driver. The name typed as the server goes under the connection string's Database
        // key, which is why the tests type the database name as the server.
        useAliases(QStringLiteral("[PGTESTE]\nDRIVER=PostgreSQL\nHOST=%1\nPORT=%2\nDATABASE=%3\n"
                                  "[ZELMARORA]\nDRIVER=ORACLE\nODBC DRIVER=PostgreSQL Unicode\n"
                                  "ODBC SERVER KEY=Database\n"
                                  "ODBC OPTIONS=Server=%1;Port=%2;BoolsAsChar=0\n")
                       .arg(server->host)
                       .arg(server->port)
                       .arg(server->database));
        startWith({});
    }

    // The base teardown closes any open session window first. Only then is the admin connection
    // released.
    void TearDown() override {
        ManagerFixture::TearDown();
        admin.reset();
    }

    QString onServer(const QString& sql) { return admin->exec(sql); }
    // This must be repeated after every view rebuild or revoke.
    void grantToManager() {
        onServer(QStringLiteral("GRANT SELECT ON \"v$session\", zm_usu TO \"%1\"").arg(role));
    }
    // Values are spliced into the SQL unescaped, which holds only because every caller passes
    // fixed test literals.
    void addSession(const Row& r) {
        onServer(QStringLiteral("INSERT INTO sessoes VALUES (%1, '%2', %3, %4, '%5', '%6')")
                     .arg(r.sid)
                     .arg(QLatin1String(r.osuser))
                     .arg(r.serial)
                     .arg(r.username ? QStringLiteral("'%1'").arg(QLatin1String(r.username))
                                     : QStringLiteral("NULL"))
                     .arg(QLatin1String(r.program), QLatin1String(r.status)));
    }

    // Logs in through Ctrl+T as the user types it.
    void login(const QString& typedPassword = QString(),
               std::optional<int> ndkillAnswer = std::nullopt) {
        // The fields are cleared first because the login dialog keeps the last server and user.
        // The names are typed in lower case so the fields' upper-casing is exercised.
        ctrlT(
            [this, typedPassword](TfrmlogGerenciador& l) {
                l.EdServidor->clear();
                l.edusuario->clear();
                type(l.EdServidor, database.toLower());
                enter(l.EdServidor);
                type(l.edusuario, role.toLower());
                enter(l.edusuario);
                // A null argument means the suite's correct password. Any other string, such as a
                // wrong password, is typed instead.
                QTest::keyClicks(l.edsenha, typedPassword.isNull() ? password : typedPassword);
                enter(l.edsenha);
                enter(l.btnOK);
            },
            ndkillAnswer);
    }

    // Valid only after a successful login; frmGerenciador is null otherwise.
    TfrmGerenciador& window() { return *frmGerenciador; }
    Query& list() { return *DMGerenciador->qrProcesso; }
    QAbstractItemModel& model() { return *window().grid->model(); }
    // This reads the display text, so numbers come back as their decimal strings.
    QString cell(int row, int column) { return model().index(row, column).data().toString(); }
    QStringList column(int c) {
        QStringList out;
        for (int r = 0; r < model().rowCount(); ++r)
            out << cell(r, c);
        return out;
    }
    // A key pressed in the session window while it is the active window.
    void keyInWindow(Qt::Key key) {
        // The window is activated first because key presses act only while it is the active
        // window, as in ctrlT.
        window().activateWindow();
        QApplication::setActiveWindow(&window());
        window().grid->setFocus();
        pump();
        QTest::keyClick(window().grid, key);
        pump();
    }
    void clickRow(int row) {
        QTableView* grid = window().grid;
        // The click lands on column 1, so the refresh test can check that the current column is
        // kept too.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(model().index(row, 1)).center());
        pump();
    }

    // What the server received from the manager's login since the mark.
    static QString logPath() {
        // When the variable is unset, the path is empty, the log fails to open and managerLog
        // returns nothing.
        return QProcessEnvironment::systemEnvironment().value(QStringLiteral("VANTELO_PG_LOG"));
    }
    // Recording the current size lets managerLog read only what the server wrote after this point.
    void markLog() { logStart = QFile(logPath()).size(); }
    QStringList managerLog() {
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        log.seek(logStart);
        QStringList mine;
        for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n')))
            if (line.contains(QLatin1Char(' ') + role + QLatin1Char('@')))
                mine << line;
        return mine;
    }
    // The session list is the manager's only statement that starts "SELECT "
    // in capitals; the server logs its first line, inside the cursor psqlODBC
    // declares to fetch it block by block.
    int listingsSinceMark() {
        // The optional prefix covers psqlODBC's BEGIN and cursor declaration. The match must end
        // right after "SELECT " (allowing a CR) because the listing's first line is "SELECT \r\n".
        static const QRegularExpression listing(
            QStringLiteral("LOG:  statement: (BEGIN;declare \"[^\"]*\" cursor (with hold )?for "
                           ")?SELECT \r?$"));
        int n = 0;
        for (const QString& line : managerLog())
            if (listing.match(line).hasMatch())
                ++n;
        return n;
    }

    std::unique_ptr<PgAdmin> admin;
    qint64 logStart = 0;
};

} // namespace

TEST_F(SessionWindow, ListsEverySessionButNdkillsColouredByStatus) {
    // The mark comes before the login so that the count below includes the listing the login
    // itself runs.
    markLog();
    login();
    ASSERT_NE(frmGerenciador, nullptr);
    EXPECT_TRUE(dlg().messages().isEmpty()) << dlg().messages().join('\n').toStdString();
    EXPECT_TRUE(dlg().askedOf(QStringLiteral("messageBox")).isEmpty()); // NDKILL is registered
    EXPECT_FALSE(ui().DBGeral->Connected()); // the main connection plays no part
    // After the login, the parameters hold the typed server, user and password in place of the
    // data module's defaults.
    EXPECT_EQ(manager().Params(), (QStringList{QStringLiteral("SERVER NAME=") + database,
                                               QStringLiteral("USER NAME=") + role,
                                               QStringLiteral("PASSWORD=") + password}));
    EXPECT_EQ(manager().AliasName(), QStringLiteral("ZELMARORA"));
    // The ini file keeps alias, server and user, with CR LF line ends, but never the password.
    EXPECT_EQ(ini(),
              (QStringLiteral("[Gerenciador]\r\nALIAS=ZELMARORA\r\nSERVIDOR=%1\r\nUSUARIO=%2\r\n")
                   .arg(database, role)
                   .toLatin1()));
    for (const QString& line : managerLog())
        EXPECT_FALSE(line.contains(password));

    TfrmGerenciador& w = window();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isModal());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Gerenciador de Conexões"));
    // Equal minimum and maximum sizes fix the window's size.
    EXPECT_EQ(w.minimumSize(), QSize(635, 447));
    EXPECT_EQ(w.maximumSize(), QSize(635, 447));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.Panel1->height(), 58);
    const QList<std::tuple<QPushButton*, QString, QString>> buttons = {
        {w.btatualizar, QStringLiteral("&Atualizar"), QStringLiteral("Atualizar Conexões. (F5)")},
        {w.btGerenciador, QStringLiteral("&Finalizar"),
         QStringLiteral("Finalizar Conexão. (F10)")}};
    for (const auto& [b, caption, tip] : buttons) {
        EXPECT_EQ(b->text(), caption);
        EXPECT_EQ(b->toolTip(), tip);
        EXPECT_EQ(b->size(), QSize(89, 41));
        EXPECT_TRUE(b->font().bold());
        EXPECT_FALSE(b->icon().isNull());
    }
    EXPECT_LT(w.btatualizar->x(), w.btGerenciador->x());

    // The six columns, their titles and widths in characters.
    QHeaderView* titles = w.grid->horizontalHeader();
    EXPECT_FALSE(titles->sectionsClickable());
    EXPECT_TRUE(w.grid->verticalHeader()->isHidden());
    const QStringList expectedTitles = {"Identificador", "Usuário O.S.",         "Número Serial",
                                        "Nome Usuário",  "Programa Utililizado", "Status"};
    const int widths[] = {10, 15, 11, 18, 27, 12};
    // Column widths are set in characters, so the bounds scale with the width of the digit 0 in
    // the grid's font.
    const int digit = w.grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    ASSERT_EQ(model().columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(model().headerData(c, Qt::Horizontal).toString(), expectedTitles[c]);
        EXPECT_GE(titles->sectionSize(c), widths[c] * digit) << c;
        // The upper bound allows for a title wider than its column, plus 4 pixels.
        EXPECT_LE(titles->sectionSize(c),
                  std::max(widths[c] * digit,
                           titles->fontMetrics().horizontalAdvance(expectedTitles[c])) +
                      4)
            << c;
    }

    // Every status but no NDKILL, ordered by user name.
    EXPECT_EQ(column(3), (QStringList{"CAIXA01", "ESTOQUE", "FISCAL", "GERENCIA", "VENDAS"}));
    // The SIDs follow the user-name order, not their own numeric order.
    EXPECT_EQ(column(0), (QStringList{"27", "31", "40", "41", "50"}));
    EXPECT_EQ(column(2), (QStringList{"4051", "118", "9", "12", "300"}));
    EXPECT_EQ(column(5), (QStringList{"ACTIVE", "INACTIVE", "KILLED", "SNIPED", "INACTIVE"}));
    EXPECT_EQ(cell(1, 1), QStringLiteral("joao"));
    EXPECT_EQ(cell(1, 4), QStringLiteral("sqlplus.exe"));

    // ACTIVE rows must be red and INACTIVE rows blue, both bold, in every cell. Rows with any
    // other status supply no colour or font at all.
    const QColor red(255, 0, 0), blue(0, 0, 255);
    for (int r = 0; r < 5; ++r) {
        const QString status = cell(r, 5);
        for (int c = 0; c < 6; ++c) {
            const QModelIndex i = model().index(r, c);
            const QVariant colour = i.data(Qt::ForegroundRole);
            const QVariant font = i.data(Qt::FontRole);
            if (status == u"ACTIVE" || status == u"INACTIVE") {
                EXPECT_EQ(colour.value<QColor>(), status == u"ACTIVE" ? red : blue) << r << c;
                EXPECT_TRUE(font.value<QFont>().bold()) << r << c;
            } else {
                EXPECT_FALSE(colour.isValid()) << r << c; // the grid's own colour and font
                EXPECT_FALSE(font.isValid()) << r << c;
            }
        }
    }
    EXPECT_TRUE(w.grid->isEnabled());
    // Exactly one listing ran during the login.
    EXPECT_EQ(listingsSinceMark(), 1);
}

TEST_F(SessionWindow, RefreshKeepsTheCurrentSession) {
    login();
    ASSERT_NE(frmGerenciador, nullptr);
    // Row 1 is ESTOQUE, SID 31.
    clickRow(1);
    EXPECT_EQ(list().currentRow(), 1);
    EXPECT_EQ(list().FieldByName(QStringLiteral("USERNAME"))->AsString(),
              QStringLiteral("ESTOQUE"));

    // A new session sorts before it: the refresh follows ESTOQUE, not the position.
    addSession({77, "carla", 5, "BALCAO", "zelmar.exe", "ACTIVE"});
    // The mark comes after the insert, so only the refresh's own listing is counted.
    markLog();
    keyInWindow(Qt::Key_F5);
    EXPECT_EQ(listingsSinceMark(), 1);
    EXPECT_EQ(column(3),
              (QStringList{"BALCAO", "CAIXA01", "ESTOQUE", "FISCAL", "GERENCIA", "VENDAS"}));
    // BALCAO sorts first, moving ESTOQUE from row 1 to row 2.
    EXPECT_EQ(list().currentRow(), 2);
    EXPECT_EQ(window().grid->currentIndex().row(), 2);
    EXPECT_EQ(window().grid->currentIndex().column(), 1); // and the column
    EXPECT_TRUE(window().grid->isEnabled());
    EXPECT_TRUE(window().grid->hasFocus()); // the arrow keys go on walking the list

    // The button does the same.
    window().btatualizar->click();
    pump();
    // The button refresh keeps SID 31 current as well.
    EXPECT_EQ(list().FieldByName(QStringLiteral("SID"))->AsString(), QStringLiteral("31"));

    // The session ended and a new one took its SID with another serial
    // number: that is another session, so the list starts at its first row.
    onServer(QStringLiteral("UPDATE sessoes SET \"SERIAL#\" = 119, username = 'ZULU' "
                            "WHERE sid = 31"));
    // The SID still matches but the serial number does not, so the refresh falls back to row 0,
    // which is BALCAO.
    keyInWindow(Qt::Key_F5);
    EXPECT_EQ(list().currentRow(), 0);
    EXPECT_EQ(list().FieldByName(QStringLiteral("USERNAME"))->AsString(), QStringLiteral("BALCAO"));

    // A session that has gone leaves the list at its first row.
    clickRow(2);
    ASSERT_EQ(list().FieldByName(QStringLiteral("SID"))->AsString(), QStringLiteral("40"));
    onServer(QStringLiteral("DELETE FROM sessoes WHERE sid = 40"));
    keyInWindow(Qt::Key_F5);
    EXPECT_EQ(list().currentRow(), 0);
    // A session that has vanished raises no message.
    EXPECT_TRUE(dlg().messages().isEmpty()) << dlg().messages().join('|').toStdString();
}

// The first arrow key walks the list, never to "Finalizar", where Space
// would end a session.
TEST_F(SessionWindow, TheWindowOpensWithTheFocusOnTheGrid) {
    login();
    ASSERT_NE(frmGerenciador, nullptr);
    EXPECT_EQ(window().focusWidget(), window().grid);
    QApplication::setActiveWindow(&window());
    pump();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The key goes to whatever widget holds the focus, and it must move the list from row 0 to row
    // 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    pump();
    EXPECT_EQ(list().currentRow(), 1);
}

// PostgreSQL does not know ALTER SYSTEM KILL SESSION, so every termination here fails with a
// syntax error. That makes this test the path by which the failure handling is observed.
TEST_F(SessionWindow, TerminationIsRefusedByTheServerAndReportedWithoutARefresh) {
    login();
    ASSERT_NE(frmGerenciador, nullptr);
    clickRow(0);                                                    // CAIXA01, SID 27, serial 4051
    addSession({77, "carla", 5, "BALCAO", "zelmar.exe", "ACTIVE"}); // would show on a refresh
    markLog();
    keyInWindow(Qt::Key_F10);

    EXPECT_TRUE(dlg().askedOf(QStringLiteral("messageBox")).isEmpty()); // no question first
    // The full statement has replaced the stem in the query.
    EXPECT_EQ(DMGerenciador->qrGerenciador->SQL(),
              QStringLiteral("ALTER SYSTEM KILL SESSION '27,4051'"));
    ASSERT_EQ(dlg().messages().size(), 1);
    const QString message = dlg().messages()[0];
    EXPECT_TRUE(message.startsWith(QStringLiteral("Não foi possível finalizar o processo. Erro: ")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("syntax error at or near \"KILL\"")))
        << message.toStdString();
    EXPECT_TRUE(dlg().askedOf(QStringLiteral("error")).isEmpty()); // the abort is silent

    // The server received the statement as built, and no listing followed.
    const QStringList log = managerLog();
    // The server logs the failed statement as a STATEMENT line that follows its error.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& line) {
        return line.endsWith(QStringLiteral("STATEMENT:  ALTER SYSTEM KILL SESSION '27,4051'"));
    })) << log.join('\n').toStdString();
    EXPECT_EQ(listingsSinceMark(), 0);
    // Without a refresh, the session added before the termination stays out of the grid.
    EXPECT_EQ(model().rowCount(), 5);
    EXPECT_TRUE(window().grid->isEnabled());

    // The button runs the same command.
    window().btGerenciador->click();
    pump();
    EXPECT_EQ(dlg().messages().size(), 2);
}

TEST_F(SessionWindow, OnlyIntegersFromTheServerGoIntoTheTermination) {
    // An empty list: no current row, nothing to build a statement from.
    onServer(QStringLiteral("DELETE FROM sessoes"));
    login();
    ASSERT_NE(frmGerenciador, nullptr);
    EXPECT_EQ(model().rowCount(), 0);
    markLog();
    keyInWindow(Qt::Key_F10);
    // With no current row, both values are empty, so the message shows just the comma between
    // them.
    EXPECT_EQ(dlg().messages(),
              QStringList{QStringLiteral("Não foi possível finalizar o processo. Erro: SID e "
                                         "SERIAL# da sessão não são números inteiros: ','")});

    // A view whose values are text that would change the statement.
    onServer(QStringLiteral(
        "DROP VIEW \"v$session\"; CREATE VIEW \"v$session\" AS SELECT "
        "'27,4051'' IMMEDIATE --'::varchar(40) AS sid, osuser, \"SERIAL#\", username, program,"
        " status FROM sessoes"));
    // Recreating the view dropped the grant, so it is given again.
    grantToManager();
    // sessoes was emptied, so this is the only row. Its SID column shows the view's text instead
    // of 27.
    addSession({27, "maria", 4051, "CAIXA01", "zelmar.exe", "ACTIVE"});
    keyInWindow(Qt::Key_F5);
    ASSERT_EQ(model().rowCount(), 1);
    keyInWindow(Qt::Key_F10);
    ASSERT_EQ(dlg().messages().size(), 2);
    // The refusal quotes the SID text exactly as the server sent it, followed by the serial number
    // 4051.
    EXPECT_EQ(dlg().messages()[1],
              QStringLiteral("Não foi possível finalizar o processo. Erro: SID e SERIAL# da "
                             "sessão não são números inteiros: '27,4051' IMMEDIATE --,4051'"));
    // The log has been read from the mark before the first F10, so neither termination attempt
    // sent any ALTER SYSTEM statement.
    for (const QString& line : managerLog())
        EXPECT_FALSE(line.contains(QStringLiteral("ALTER SYSTEM"))) << line.toStdString();
}

TEST_F(SessionWindow, NdkillHintGoesIntoAnEmptyEditorOrANewTabAndNoLeavesTheEditorsAlone) {
    // Without NDKILL in zm_usu, the window asks after the login whether to show the account hint.
    onServer(QStringLiteral("DELETE FROM zm_usu WHERE apeusu = 'NDKILL'"));
    const QString hint = TfrmGerenciador::accountHint();
    const QString question =
        QStringLiteral("Este usuário não é \"NDKILL\" no Banco. Para verificar sintaxe de criação "
                       "do usuário escolha \"SIM\". ");
    struct Case {
        const char* editorText; // of the current editor before the login
        int answer;
        int tabsAfter;
        QString currentAfter;
    };
    // The cases run in order on the same main window, so each one starts from the tabs the
    // previous cases left.
    const Case cases[] = {
        {"", mrYes, 1, hint},
        {" ", mrYes, 2, hint}, // a blank is text: a new tab
        {"select 1", mrYes, 3, hint},
        {"", mrNo, 3, QString()},
        {"select 2", mrNo, 3, QStringLiteral("select 2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editorText);
        dlg().clear();
        SqlEditor* before = main().currentEditor();
        // A case with empty text needs an empty editor. If the current one holds text, such as the
        // hint, a new tab is opened first.
        if (QString::fromUtf8(c.editorText).isEmpty() && !before->text().isEmpty()) {
            main().btNovoClick(); // start from an empty editor
            before = main().currentEditor();
        }
        before->setText(QString::fromUtf8(c.editorText));
        const int tabsBefore = ui().Pages->count();
        login(QString(), c.answer);
        ASSERT_NE(frmGerenciador, nullptr);
        const auto asked = dlg().askedOf(QStringLiteral("messageBox"));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].caption, QStringLiteral("Aviso"));
        EXPECT_EQ(asked[0].text, question);
        EXPECT_EQ(asked[0].icon, MsgType::Confirmation);
        EXPECT_EQ(asked[0].buttons, mbYes | mbNo);
        // A new tab is expected exactly when the case's tab count exceeds the count before it. For
        // example, after three cases the fourth opens a tab of its own, giving four before the
        // login, so no further tab is expected.
        EXPECT_EQ(ui().Pages->count(), tabsBefore + (c.tabsAfter > tabsBefore ? 1 : 0));
        EXPECT_EQ(main().currentEditor()->text(), c.currentAfter);
        // When the hint went into a new tab, the earlier editor must keep its text.
        if (main().currentEditor() != before) { // the earlier editor is untouched
            EXPECT_EQ(before->text(), QString::fromUtf8(c.editorText));
        }
        EXPECT_TRUE(dlg().messages().isEmpty());
        // Closing the window makes the next login open a new one.
        window().close();
        pump();
    }

    // A user table the manager cannot read: no question, no message.
    onServer(QStringLiteral("REVOKE SELECT ON zm_usu FROM \"%1\"").arg(role));
    dlg().clear();
    login();
    ASSERT_NE(frmGerenciador, nullptr);
    // The login dialog is the only thing recorded.
    EXPECT_TRUE(dlg().asked().size() == 1); // the login itself only
    EXPECT_EQ(model().rowCount(), 5);
}

TEST_F(SessionWindow, EntryBringsTheWindowForwardAndAClosedWindowEndsTheManagerSession) {
    QPointer<TfrmlogGerenciador> dialog;
    // The names are typed as stored, in capitals, without clearing the fields first.
    ctrlT([&](TfrmlogGerenciador& l) {
        dialog = &l;
        type(l.EdServidor, database);
        type(l.edusuario, role);
        type(l.edsenha, password);
        l.btnOK->click();
    });
    ASSERT_NE(frmGerenciador, nullptr);
    QPointer<TfrmGerenciador> shown = frmGerenciador;
    // The dialog lives on, hidden, as the owner of the window.
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(frmlogGerenciador, dialog.data());
    EXPECT_TRUE(dialog->isHidden());
    EXPECT_EQ(shown->parent(), dialog.data());

    // Ctrl+T again, also with btcatap hidden: the open window comes forward.
    main().button(ToolButton::btcatap)->hide();
    ctrlT();
    // No second login dialog was shown.
    EXPECT_EQ(loginsShown(), 1);
    EXPECT_EQ(QApplication::activeWindow(), shown.data());
    EXPECT_TRUE(shown->isVisible());

    // The main window stays usable beside it.
    main().currentEditor()->setText(QStringLiteral("select 1"));
    EXPECT_EQ(main().currentEditor()->text(), QStringLiteral("select 1"));

    shown->close();
    pump();
    // Closing the window clears both references and deletes the dialog along with it.
    EXPECT_EQ(frmGerenciador, nullptr);
    EXPECT_EQ(frmlogGerenciador, nullptr);
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(dialog.isNull()); // released with its window
    // The connection itself stays open; only the three queries are closed.
    EXPECT_TRUE(manager().Connected());
    for (Query* q :
         {DMGerenciador->qrProcesso, DMGerenciador->qrusuario, DMGerenciador->qrGerenciador})
        EXPECT_FALSE(q->Active()) << q->objectName().toStdString();

    // And the next Ctrl+T asks for a login again, which reconnects.
    markLog();
    login();
    // The second Ctrl+T opened a login dialog, for two in total.
    EXPECT_EQ(loginsShown(), 2);
    ASSERT_NE(frmGerenciador, nullptr);
    EXPECT_EQ(model().rowCount(), 5);
}

TEST_F(SessionWindow, AWrongPasswordClearsTheReferencesAndTheNextLoginKeepsServerAndUser) {
    const QString wrong = QStringLiteral("NaoEsta123");
    login(wrong);
    EXPECT_EQ(frmGerenciador, nullptr);
    EXPECT_EQ(frmlogGerenciador, nullptr);
    ASSERT_EQ(dlg().messages().size(), 1);
    EXPECT_TRUE(
        dlg().messages()[0].startsWith(QStringLiteral("Não foi possível Efetuar Login. Erro: ")));
    EXPECT_TRUE(dlg().messages()[0].contains(QStringLiteral("password authentication failed")))
        << dlg().messages()[0].toStdString();
    // Neither the message nor the ini file may contain the typed password.
    EXPECT_FALSE(dlg().messages()[0].contains(wrong));
    EXPECT_FALSE(ini().contains(wrong.toLatin1()));

    ctrlT([this](TfrmlogGerenciador& l) {
        // The dialog keeps server and user from the failed login, empties the password and puts
        // the focus on it.
        EXPECT_EQ(l.EdServidor->text(), database);
        EXPECT_EQ(l.edusuario->text(), role);
        EXPECT_TRUE(l.edsenha->text().isEmpty());
        EXPECT_EQ(l.focusWidget(), l.edsenha);
        QTest::keyClicks(l.edsenha, password);
        enter(l.edsenha);
        enter(l.btnOK);
    });
    EXPECT_EQ(loginsShown(), 2);
    ASSERT_NE(frmGerenciador, nullptr);
    EXPECT_EQ(model().rowCount(), 5);
}

TEST_F(SessionWindow, AFailedListingLeavesTheGridDisabledUntilARefreshSucceeds) {
    // Without read access to the view, the login connects but the listing fails.
    onServer(QStringLiteral("REVOKE SELECT ON \"v$session\" FROM \"%1\"").arg(role));
    login();
    ASSERT_NE(frmGerenciador, nullptr);
    ASSERT_EQ(dlg().messages().size(), 1);
    // The listing failure is reported under the login message, yet the window still opens with its
    // grid disabled.
    EXPECT_TRUE(
        dlg().messages()[0].startsWith(QStringLiteral("Não foi possível Efetuar Login. Erro: ")));
    EXPECT_TRUE(dlg().messages()[0].contains(QStringLiteral("permission denied")))
        << dlg().messages()[0].toStdString();
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(window().grid->isEnabled());
    EXPECT_EQ(model().rowCount(), 0);

    // F5 fails the same way: the application's error display, grid still disabled.
    keyInWindow(Qt::Key_F5);
    // A refresh failure goes to the application's error display, not to a message.
    const auto errors = dlg().askedOf(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].text.contains(QStringLiteral("permission denied")));
    EXPECT_FALSE(window().grid->isEnabled());

    // With read access restored, one successful refresh enables the grid again.
    grantToManager();
    window().btatualizar->click();
    pump();
    EXPECT_TRUE(window().grid->isEnabled());
    EXPECT_EQ(model().rowCount(), 5);
}

namespace {

// Key presses carrying each character, accented ones included (QTest's own
// key clicks know only ASCII).
void typeLetters(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        // With key code 0 and the character as the event text, the widget inserts the text as
        // typed.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

} // namespace

// The manager reaches the role the window and the exporter reach for the same
// typed name: one made quoted in mixed case, or with accents.
TEST_F(SessionWindow, AMixedCaseOrAccentedRoleLogsInWithTheNameAsTyped) {
    // A lower-case suffix keeps the whole name in mixed case or lower case, never all capitals.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(8).toLower();
    for (const QString& name :
         {QStringLiteral("Maria_") + suffix, QStringLiteral("jo\u00e3o_") + suffix}) {
        SCOPED_TRACE(name.toStdString());
        // The quoted name keeps the role's case and accent on the server.
        admin->exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(name, password));
        onServer(QStringLiteral("GRANT SELECT ON \"v$session\", zm_usu TO \"%1\"").arg(name));
        dlg().clear();
        ctrlT([&](TfrmlogGerenciador& l) {
            l.EdServidor->clear();
            l.edusuario->clear();
            type(l.EdServidor, database.toLower());
            enter(l.EdServidor);
            l.edusuario->setFocus();
            typeLetters(l.edusuario, name);
            // The field shows the name upper-cased, yet the login below must still reach the role
            // created with the typed case.
            EXPECT_EQ(l.edusuario->text(), name.toUpper());
            enter(l.edusuario);
            QTest::keyClicks(l.edsenha, password);
            enter(l.edsenha);
            enter(l.btnOK);
        });
        EXPECT_TRUE(dlg().messages().isEmpty()) << dlg().messages().join('\n').toStdString();
        ASSERT_NE(frmGerenciador, nullptr);
        EXPECT_EQ(model().rowCount(), 5);
        window().close();
        pump();
        // Privileges are revoked first because PostgreSQL will not drop a role that still holds
        // them.
        onServer(QStringLiteral("REVOKE ALL ON \"v$session\", zm_usu FROM \"%1\"").arg(name));
        admin->exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(name));
    }
}
