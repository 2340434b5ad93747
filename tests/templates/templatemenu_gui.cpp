// The template menu on the real main window: menu structure, visibility by
// kind, and every template run through its menu item with scripted answers.

#include "expectedtexts.h"

#include "app/windowrefs.h"
#include "connection/tfrmlogin.h"
#include "editor/editortabs.h"
#include "sql/databasekind.h"
#include "support/mainwindowfixture.h"
#include "support/qtprinters.h"
#include "support/statewait.h"
#include "templates/templatemenu.h"
#include "widgets/sqleditor.h"
#include "widgets/statuspanelbar.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Sentinels compared by address, not by content: runCase swaps them for "suporte" (the logged user
// it sets) and "5937" (the password default with the environment variable unset).
const char* const loggedUser = "<logged user>";
const char* const setPassword = "<password setting>";

// Which kinds ask a prompt: All for every kind, PostgreSQL only for that kind, OracleOutros for
// every kind but PostgreSQL.
enum Scope { All, OracleOutros, PostgreSQL };

// answer names the prompt's place in the expected text and is its key in the answers hash;
// defaultValue is what the box must offer, or one of the two sentinels.
struct Prompt {
    const char* answer;
    const char* caption;
    const char* prompt;
    const char* defaultValue;
    Scope scope = All;
};

// oracleOutrosOnly keeps the item out of the PostgreSQL runs, since the menu hides it for that
// kind.
struct Case {
    const char* component;
    bool oracleOutrosOnly;
    QList<Prompt> prompts;
};

// table() and owner() give the usual caption and prompt; only the default differs from template to
// template.
Prompt table(const char* def) {
    return {"table", "Parâmetro do Nome da Tabela", "Informe o nome da Tabela:", def};
}
Prompt owner(const char* def) {
    return {"owner", "Parâmetro para Owner", "Informe o nome para Owner:", def};
}
const Prompt code{"code", "Parâmetro Código da Tabela", "Informe Código da Tabela:", "PRO"};
const Prompt user{"user", "Parâmetro do Nome do Usuário", "Informe o nome do Usuário:", loggedUser};
const Prompt column{"column", "Parâmetro Nome da Coluna", "Informe o nome da Coluna:", "TESTE"};
const Prompt password{"password", "Parâmetro da Senha", "Informe Senha:", setPassword};

// Export and import ask the same seven prompts in this order; typed answers are consumed in the
// same order.
QList<Prompt> dumpPrompts() {
    return {user,
            password,
            {"server", "Parâmetro do Servidor", "Informe Servidor:", "ZMDESENV"},
            owner("ZELMAR62"),
            {"drive", "Parâmetro Unidade de Destino", "Informe a Unidade de Destino:", "C"},
            {"log", "Parâmetro Nome Log", "Informe nome para Log:", "log_zelmar62"},
            {"backup", "Parâmetro Nome Backup", "Informe Nome para Backup:", "zelmar62"}};
}

// Built once on first use and kept for the remaining runs; Prompt holds only pointers to literals,
// so the copies stay valid.
const QList<Case>& cases() {
    static const QList<Case> all = {
        {"Simples3", false, {table("ZM_CLI"), owner("ZELMAR")}},
        {"Completo1", false, {code}},
        {"Listandices1", false, {table("ZM_CLI"), owner("ZELMAR")}},
        {"ListaDomniosFixoa1", false, {code}},
        {"VerificaodeFK1", false, {table("TP_CLI"), owner("ZELMAR62")}},
        {"ConstraintName1", false, {owner("ZELMAR")}},
        {"ChavesPrimrias1", false, {table("ZM_CLI")}},
        {"NovasTabelas1", true, {}},
        {"VerificaodeObjetosInvlidos1", true, {}},
        {"VerificarSequncia1", false, {}},
        {"TabelasExistentes1", false, {table("ZM_CLI"), owner("ZELMAR")}},
        {"TabelasFilhas1",
         false,
         {{"table", "Parâmetro do Nome da Tabela", "Informe o nome da Tabela PAI:", "ZM_CLI"},
          owner("ZELMAR")}},
        {"TabelasPais1",
         false,
         {{"table", "Parâmetro do Nome da Tabela", "Informe o nome da Tabela FILHA:", "ZM_CLI"},
          owner("ZELMAR")}},
        {"ProcurarTrigger1", false, {table("ZM_CLI"), owner("ZELMAR")}},
        {"UsuriosLogados1", false, {}},
        {"VisualizarFuno1",
         false,
         {{"function", "Parâmetro do Nome da Função", "Informe o nome da Função:", "QUALDONO"}}},
        {"VisualizarView2",
         false,
         {{"view", "Parâmetro do Nome da View", "Informe o nome da View:", "TV_CLI"}}},
        {"ModificaodeTabelas1",
         false,
         {table("TP_CLI"),
          column,
          {"type", "Parâmetro do Tipo de Dados",
           "Informe o Tipo de Dados/Tamanho:", "varchar(20)"}}},
        {"EXclusodeTabelas1", false, {table("TP_CLI"), column}},
        {"SintaxedeAnlisedeQuery1",
         false,
         {{"table", "Parâmetro do Nome da Tabela", "Informe o nome da Tabela:", "ZM_CLI",
           PostgreSQL}}},
        {"Permisses1", false, {table("ZM_CLI"), user}},
        {"SintaxeCriaodeSinnimo1",
         true,
         {user,
          owner("ZELMAR"),
          {"object", "Parâmetro do Nome do Objeto", "Informe o nome do Objeto:", "ZM_CLI"}}},
        {"SintaxedeCriaodeUsurio1",
         true,
         {user,
          password,
          {"server", "Parâmetro do Servidor", "Informe nome Servidor:", "ZMDESENV"}}},
        {"SintaxeMatarProcessos1",
         false,
         {{"sid", "Parâmetro para SID", "Informe valor para SID:", "25"},
          {"serial", "Parâmetro para Serial", "Informe valor para Serial:", "32640", OracleOutros},
          {"signal", "Parâmetro para NUMERO_SINAL", "Informe valor para NUMERO_SINAL:", "9",
           PostgreSQL},
          {"pid", "Parâmetro para PID", "Informe valor para PID:", "32640", PostgreSQL}}},
        {"SintaxeExcluirTabela1", false, {table("TP_CLI")}},
        {"Exportao1", true, dumpPrompts()},
        {"Importao1", true, dumpPrompts()},
    };
    return all;
}

// A PostgreSQL-scoped prompt is asked only when the kind is PostgreSQL, an OracleOutros one only
// when it is not. For example, "serial" on PostgreSQL gives (false) == (true), so it is skipped.
bool askedFor(const Prompt& p, int kind) {
    return p.scope == All || (p.scope == PostgreSQL) == (kind == kindPostgreSQL);
}

// Exportação and Importação take the password as typed.
bool keepsCase(const Case& c, const Prompt& p) {
    // All other answers are expected upper-cased.
    return QByteArray(p.answer) == "password" &&
           (QByteArray(c.component) == "Exportao1" || QByteArray(c.component) == "Importao1");
}

// The expected text: the marked lines with the answers put in their places.
QString expectedText(const QString& key, const QHash<QString, QString>& answers) {
    // A missing key yields a text naming it, so the comparison fails with a readable reason
    // instead of dereferencing null.
    const char* marked = expectedTemplateTexts().value(key);
    if (!marked)
        return QStringLiteral("<no expected text for %1>").arg(key);
    // mid(1) drops the newline that opens each marked text, so the first line is not empty.
    QStringList lines = QString::fromUtf8(marked).mid(1).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Drops each line's last character, its end marker, which keeps trailing blanks part of
        // the line.
        line.chop(1);
        // Every "{name}" becomes its answer, and places with no answer stay as written.
        for (auto it = answers.begin(); it != answers.end(); ++it)
            line.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    }
    // Lines are joined with CRLF and no line end follows the last line, the form the editor is
    // expected to hold.
    return lines.join(QLatin1String("\r\n"));
}

// The six items the menu hides for PostgreSQL.
const QStringList oracleOnlyItems = {"SintaxeCriaodeSinnimo1",
                                     "NovasTabelas1",
                                     "Exportao1",
                                     "Importao1",
                                     "SintaxedeCriaodeUsurio1",
                                     "VerificaodeObjetosInvlidos1"};

} // namespace

class TemplateMenuTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // With the variable unset, password prompts default to "5937", which runCase expects.
        qunsetenv("VANTELO_TEMPLATE_PASSWORD");
        startWith({});
    }

    TemplateMenu& menu() { return *probe().templateMenu(); }
    QAction* item(const char* component) { return menu().item(QString::fromLatin1(component)); }
    SqlEditor& editor() { return *main().currentEditor(); }
    int tabCount() { return ui().Pages->count(); }
    void setKind(int kind) { frmlogin->setDatabaseKind(kind); }
    // Panel 7 of the status bar is where the user prompts take their default from.
    void setLoggedUser(const QString& user) { ui().StatusBar1->setPanelText(7, user); }

    // Clicks the item as the menu does.
    void click(const char* component) {
        QAction* a = item(component);
        ASSERT_NE(a, nullptr) << component;
        // trigger() runs the same slot a menu click would, without opening the menu.
        a->trigger();
    }

    // Only the prompt texts of the boxes asked through "input", in the order they were asked.
    QStringList prompts() {
        QStringList out;
        for (const auto& a : dlg().askedOf(QStringLiteral("input")))
            out.append(a.text);
        return out;
    }

    // Runs a case for one kind, typed answers or the defaults, and checks
    // every prompt and the whole text.
    void runCase(const Case& c, int kind, bool typed) {
        SCOPED_TRACE(std::string(c.component) + " kind " + std::to_string(kind) +
                     (typed ? " typed" : " defaults"));
        // An empty editor makes the template write in place, so no tab is added and the tab count
        // can be checked below.
        editor().setText(QString());
        // Drops the scripted answers and records left from the previous run.
        dlg().clear();
        QHash<QString, QString> answers;
        QList<const Prompt*> expectedPrompts;
        for (const Prompt& p : c.prompts) {
            if (!askedFor(p, kind))
                continue;
            expectedPrompts.append(&p);
            QString def = QString::fromUtf8(p.defaultValue);
            if (p.defaultValue == loggedUser)
                def = QStringLiteral("suporte");
            else if (p.defaultValue == setPassword)
                def = QStringLiteral("5937");
            // Typed answers mix case and carry an accent, so upper-casing is checked on them:
            // "é_table_Mx" must arrive as "É_TABLE_MX".
            const QString answer = typed ? QStringLiteral("é_%1_Mx").arg(p.answer) : def;
            // Answers are queued in the order the prompts will be asked; skipped prompts queue
            // nothing.
            dlg().type(answer);
            answers.insert(p.answer, keepsCase(c, p) ? answer : answer.toUpper());
        }
        // The kind must be set before the click, because the template picks its prompts and text
        // by kind when it runs.
        setKind(kind);
        const int tabs = tabCount();
        click(c.component);

        const auto asked = dlg().askedOf(QStringLiteral("input"));
        // ASSERT rather than EXPECT, so the indexing below never goes out of range.
        ASSERT_EQ(asked.size(), expectedPrompts.size());
        for (int i = 0; i < asked.size(); ++i) {
            const Prompt& p = *expectedPrompts[i];
            EXPECT_EQ(asked[i].caption, QString::fromUtf8(p.caption)) << p.answer;
            EXPECT_EQ(asked[i].text, QString::fromUtf8(p.prompt)) << p.answer;
            const QString def = p.defaultValue == loggedUser    ? QStringLiteral("suporte")
                                : p.defaultValue == setPassword ? QStringLiteral("5937")
                                                                : QString::fromUtf8(p.defaultValue);
            EXPECT_EQ(asked[i].defaultValue, def) << p.answer;
        }
        const QString key = QString::fromLatin1(c.component);
        const QString variant = key + QStringLiteral("/PostgreSQL");
        // Only templates with a "/PostgreSQL" entry have their own text for that kind; the others
        // write the common text for it.
        const bool pgVariant = kind == kindPostgreSQL && expectedTemplateTexts().contains(variant);
        EXPECT_EQ(editor().text(), expectedText(pgVariant ? variant : key, answers));
        EXPECT_EQ(tabCount(), tabs);
        // Any message box shown during the run would mean the template complained.
        EXPECT_TRUE(dlg().messages().isEmpty());
    }
};

TEST_F(TemplateMenuTest, MenuHasItsSubmenusItemsAccelecatorsAndSeparators) {
    using Items = QList<QPair<QString, QString>>;
    const QList<QPair<QPair<QString, QString>, Items>> expected = {
        {{"Colunas de Tabelas", "ColunasdeTabelas1"},
         {{"Adicionar", "ModificaodeTabelas1"}, {"Excluir", "EXclusodeTabelas1"}}},
        {{"-", "N1"}, {}},
        {{"La&yout de Tabelas", "LayoutdeTabelas1"},
         {{"&Simples", "Simples3"}, {"Completo", "Completo1"}}},
        {{"-", "N6"}, {}},
        {{"Listar", "Listar1"},
         {{"Índices", "Listandices1"}, {"Domínios Fixos", "ListaDomniosFixoa1"}}},
        {{"-", "N2"}, {}},
        {{"Sintaxes", "Sintaxe1"},
         {{"Análise de Consulta", "SintaxedeAnlisedeQuery1"},
          {"Atribuição de Permissões", "Permisses1"},
          {"C&riação de Sinônimo", "SintaxeCriaodeSinnimo1"},
          {"Criação de Usuário", "SintaxedeCriaodeUsurio1"},
          {"Eliminar Processos", "SintaxeMatarProcessos1"},
          {"Eliminar Tabela", "SintaxeExcluirTabela1"},
          {"Expo&rtação", "Exportao1"},
          {"Imp&ortação", "Importao1"}}},
        {{"-", "N3"}, {}},
        {{"Verificações", "Verificao1"},
         {{"AK, FK E PK", "VerificaodeFK1"},
          {"Constraints", "ConstraintName1"},
          {"Chaves Primárias", "ChavesPrimrias1"},
          {"Novas Tabelas ou Campos", "NovasTabelas1"},
          {"Objetos Inválidos", "VerificaodeObjetosInvlidos1"},
          {"Sequências", "VerificarSequncia1"},
          {"Tabelas E&xistentes", "TabelasExistentes1"},
          {"Tabelas Filhas", "TabelasFilhas1"},
          {"T&abelas Pais", "TabelasPais1"},
          {"Triggers", "ProcurarTrigger1"},
          {"Usuários Logados", "UsuriosLogados1"}}},
        {{"-", "N4"}, {}},
        {{"Visualizar", "Visualizar1"},
         {{"Função", "VisualizarFuno1"}, {"View", "VisualizarView2"}}},
    };
    // Top-level entries are submenus and separators; '&' in the titles marks the keyboard
    // accelerators.
    const QList<QAction*> top = ui().PopupMenu1->actions();
    ASSERT_EQ(top.size(), expected.size());
    for (int i = 0; i < top.size(); ++i) {
        const auto& [head, items] = expected[i];
        // A "-" entry expects a separator with the given object name.
        if (head.first == QLatin1String("-")) {
            EXPECT_TRUE(top[i]->isSeparator()) << i;
            EXPECT_EQ(top[i]->objectName(), head.second);
            continue;
        }
        QMenu* sub = top[i]->menu();
        ASSERT_NE(sub, nullptr) << head.second.toStdString();
        EXPECT_EQ(sub->title(), head.first);
        EXPECT_EQ(sub->objectName(), head.second);
        Items got;
        for (QAction* a : sub->actions()) {
            got.append({a->text(), a->objectName()});
            // Items carry accelerators only, never key shortcuts.
            EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
        }
        EXPECT_EQ(got, items) << head.second.toStdString();
    }
}

TEST_F(TemplateMenuTest, OracleOnlyItemsFollowTheKindEachTimeTheMenuOpens) {
    QToolButton* btabrir = main().button(ToolButton::btabrir);
    QMenu* popup = ui().PopupMenu1;
    // Collects the second-level items that are visible at the moment it runs, which is while the
    // popup is open.
    const auto visibleItems = [&] {
        QStringList out;
        for (QAction* top : popup->actions())
            if (top->menu())
                for (QAction* a : top->menu()->actions())
                    if (a->isVisible())
                        out.append(a->objectName());
        return out;
    };
    QStringList seen;
    std::unique_ptr<ActWhen> user;
    // QToolButton::showMenu does not return until the menu closes, so the watcher that records the
    // items and closes the popup must be armed before each opening.
    const auto closeSoon = [&] {
        user = std::make_unique<ActWhen>([&] { return popup->isVisible(); },
                                         [&] {
                                             seen = visibleItems();
                                             popup->close();
                                         });
    };

    // From the button's arrow, kind PostgreSQL: the six are hidden.
    setKind(kindPostgreSQL);
    closeSoon();
    btabrir->showMenu();
    // 27 items in all, minus the six Oracle-only ones.
    EXPECT_EQ(seen.size(), 27 - 6);
    for (const QString& name : oracleOnlyItems)
        EXPECT_FALSE(seen.contains(name)) << name.toStdString();

    // From a right click, kind Outros: everything shows again.
    setKind(kindOutros);
    // Pressing the button first lets the check below show that opening by right click releases it.
    btabrir->setDown(true);
    seen.clear();
    closeSoon();
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5),
                            btabrir->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(btabrir, &right);
    // The context-menu path may open the popup without blocking, so this waits until the watcher
    // has closed it.
    QTRY_VERIFY(!popup->isVisible());
    EXPECT_EQ(seen.size(), 27);
    EXPECT_FALSE(btabrir->isDown());

    setKind(kindOracle);
    // Calling the popup handler directly refreshes visibility without showing the menu.
    main().PopupMenu1Popup();
    for (const QString& name : oracleOnlyItems)
        EXPECT_TRUE(menu().item(name)->isVisible());
}

TEST_F(TemplateMenuTest, EveryTemplateWritesItsWholeTextForEachKindWithDefaultsAndTypedAnswers) {
    // Matches the "suporte" that runCase expects for user defaults.
    setLoggedUser(QStringLiteral("suporte"));
    for (const Case& c : cases())
        for (int kind : {kindOracle, kindPostgreSQL, kindOutros})
            if (!(c.oracleOutrosOnly && kind == kindPostgreSQL))
                for (bool typed : {false, true})
                    runCase(c, kind, typed);
}

TEST_F(TemplateMenuTest, TextGoesToANewTabUnlessTheEditorIsEmpty) {
    // Blanks and line ends count as content: a new tab takes the text.
    editor().setText(QStringLiteral("  \r\n"));
    // Kept so the test can show that the new text went elsewhere and the old text was left intact.
    SqlEditor* old = &editor();
    click("VerificarSequncia1");
    EXPECT_EQ(tabCount(), 2);
    EXPECT_NE(&editor(), old);
    EXPECT_EQ(old->text(), QStringLiteral("  \r\n"));
    EXPECT_TRUE(editor().text().startsWith(QLatin1String(" SELECT * FROM ALL_SEQUENCES")));
    // The new tab, at index 1, becomes the current one.
    EXPECT_EQ(ui().Pages->currentIndex(), 1);

    // An empty editor takes it in place.
    editor().setText(QString());
    SqlEditor* current = &editor();
    // The current editor is now the new tab's; emptied, it takes the next text without a third
    // tab.
    click("UsuriosLogados1");
    EXPECT_EQ(tabCount(), 2);
    EXPECT_EQ(&editor(), current);
    EXPECT_TRUE(editor().text().startsWith(QLatin1String("SELECT SID, OSUSER")));
    // This template asks nothing.
    EXPECT_TRUE(dlg().asked().isEmpty());
}

TEST_F(TemplateMenuTest, CancelledOrBlankFirstAnswerStopsAndLeavesTheNewTabEmpty) {
    editor().setText(QStringLiteral("select 1"));
    // The first prompt is cancelled.
    dlg().cancelInput();
    click("ProcurarTrigger1");
    // The new tab is opened before the first prompt, so it stays, empty, after the cancel.
    EXPECT_EQ(tabCount(), 2);
    EXPECT_EQ(editor().text(), QString());
    EXPECT_EQ(prompts(), QStringList{"Informe o nome da Tabela:"});
    EXPECT_EQ(EditorTabs::editorOf(ui().Pages->widget(0))->text(), QStringLiteral("select 1"));

    dlg().clear();
    // Blanks and a tab count as blank, which stops the template just as a cancel does.
    dlg().type(QStringLiteral(" \t "));
    click("Exportao1");
    EXPECT_EQ(tabCount(), 2);
    EXPECT_EQ(editor().text(), QString());
    EXPECT_EQ(prompts().size(), 1);

    // A blank SID ends Eliminar Processos before the kind's prompts.
    dlg().clear();
    // On PostgreSQL, SID is still the first prompt; signal and PID would only follow it.
    setKind(kindPostgreSQL);
    dlg().type(QStringLiteral("  "));
    click("SintaxeMatarProcessos1");
    EXPECT_EQ(prompts(), QStringList{"Informe valor para SID:"});
    EXPECT_EQ(editor().text(), QString());
    EXPECT_TRUE(dlg().messages().isEmpty());
}

TEST_F(TemplateMenuTest, LaterAnswersAreNotTestedAndQueryAnalysisOnPostgreSqlNeverStops) {
    // Only the first answer is tested: the cancelled owner becomes an empty place and the template
    // goes on writing.
    dlg().type(QStringLiteral("zm_cli")).cancelInput();
    click("ProcurarTrigger1");
    EXPECT_EQ(editor().text().section(QStringLiteral("\r\n"), 1, 1),
              QStringLiteral("WHERE OWNER = '' AND TABLE_NAME = 'ZM_CLI' "));

    editor().setText(QString());
    setKind(kindPostgreSQL);
    dlg().clear();
    // A cancelled first answer does not stop this template on PostgreSQL; the table place is left
    // empty and the 35 trailing blanks of the line remain.
    dlg().cancelInput();
    click("SintaxedeAnlisedeQuery1");
    EXPECT_EQ(editor().text().section(QStringLiteral("\r\n"), 0, 0),
              QStringLiteral("Explain analyse select * from ") + QString(35, QLatin1Char(' ')));

    // On Oracle it asks nothing at all.
    editor().setText(QString());
    setKind(kindOracle);
    dlg().clear();
    click("SintaxedeAnlisedeQuery1");
    EXPECT_TRUE(dlg().asked().isEmpty());
    EXPECT_TRUE(editor().text().startsWith(QLatin1String("SET AUTOTRACE TRACE EXP")));
}

TEST_F(TemplateMenuTest, AnswersKeepTheirBlanksAndAreUpperCasedAccentsIncluded) {
    // " zm_cli " keeps its blanks, which is why two blanks surround ZM_CLI in the expected line.
    dlg().type(QStringLiteral(" zm_cli ")).type(QStringLiteral("usuário_ção"));
    click("Permisses1");
    EXPECT_EQ(editor().text().section(QStringLiteral("\r\n"), 0, 0),
              QStringLiteral("Grant select,update,insert,delete on  ZM_CLI  to USUÁRIO_ÇÃO    "));

    // The user creation upper-cases its password; the export keeps it.
    editor().setText(QString());
    dlg().clear();
    // User, password and server in prompt order; this template upper-cases the password too.
    dlg().type(QStringLiteral("u")).type(QStringLiteral("Mix3d")).type(QStringLiteral("srv"));
    click("SintaxedeCriaodeUsurio1");
    EXPECT_TRUE(editor().text().contains(QLatin1String("CREATE USER U IDENTIFIED BY \"MIX3D\";")));

    editor().setText(QString());
    dlg().clear();
    // Seven answers in dumpPrompts order. Only the password keeps its case: drive "d", log "l" and
    // backup "b" come out as D, L and B.
    dlg().type("u").type("Mix3d").type("srv").type("o").type("d").type("l").type("b");
    click("Exportao1");
    EXPECT_TRUE(editor().text().startsWith(
        QLatin1String("exp U/Mix3d@SRV owner=O grants=n, rows=y indexes=y   \r\n"
                      "constraints=y log=D:\\L.txt file=D:\\B.dmp\r\n")));
}

TEST_F(TemplateMenuTest, UserPromptsOpenWithTheLoggedUserEmptyBeforeAnyLogin) {
    // No logged user has been set yet, so the user prompt defaults to empty.
    dlg().cancelInput();
    click("SintaxeCriaodeSinnimo1");
    ASSERT_EQ(dlg().asked().size(), 1);
    EXPECT_EQ(dlg().asked()[0].defaultValue, QString());

    setLoggedUser(QStringLiteral("ZELMAR62"));
    dlg().clear();
    // An empty second answer leaves the user place blank while the template still writes.
    dlg().type(QStringLiteral("zm_cli")).type(QString());
    click("Permisses1");
    ASSERT_EQ(dlg().asked().size(), 2);
    EXPECT_EQ(dlg().asked()[1].defaultValue, QStringLiteral("ZELMAR62"));
    EXPECT_TRUE(editor().text().startsWith(
        QLatin1String("Grant select,update,insert,delete on ZM_CLI to     \r\n")));
}

TEST_F(TemplateMenuTest, PasswordPromptsOfferTheConfiguredDefault) {
    qputenv("VANTELO_TEMPLATE_PASSWORD", "outra");
    // The user is answered and the password and server prompts are cancelled, so the only effect
    // of the setting is the password default.
    dlg().type(QStringLiteral("u")).cancelInput().cancelInput();
    click("SintaxedeCriaodeUsurio1");
    // Unset at once so that no later test sees the value.
    qunsetenv("VANTELO_TEMPLATE_PASSWORD");
    ASSERT_EQ(dlg().asked().size(), 3);
    EXPECT_EQ(dlg().asked()[1].defaultValue, QStringLiteral("outra"));
    // The cancelled password gives an empty place inside the quotes.
    EXPECT_TRUE(editor().text().contains(QLatin1String("IDENTIFIED BY \"\";")));
}

TEST_F(TemplateMenuTest, WritingReleasesTheOpenButton) {
    QToolButton* btabrir = main().button(ToolButton::btabrir);
    // Pressed as if the menu had been opened from the button.
    btabrir->setDown(true);
    click("VerificarSequncia1");
    EXPECT_FALSE(btabrir->isDown());
}
