/*
 * Builds the template popup from a fixed table of submenus and items, connects each item to its
 * click handler, and runs the matching catalogue template on a click. Each action is named after
 * its component and kept in m_items, which PopupMenu1Popup uses to show or hide items by catalogue
 * scope. A click goes through runCommand to the handler, which calls run with its own component
 * name. The table entry, the handler and the catalogue record must therefore all use one component
 * name.
 */
#include "templates/templatemenu.h"

#include "platform/gui/commandrunner.h"
#include "sql/databasekind.h"
#include "templates/templatecatalogue.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <stdexcept>

namespace {

// One menu entry: the caption shown, the component that becomes the action's object name and
// catalogue key, and the member function a click calls.
struct Item {
    const char* caption;
    const char* component;
    void (TemplateMenu::*handler)();
};

// One submenu of the popup with its items in display order, followed by an optional named
// separator in the popup itself.
struct Submenu {
    const char* caption;
    const char* component;
    QList<Item> items;
    const char* separatorAfter; // component name of the separator line, or null
};

// An item's component and its handler, named once.
#define ITEM(caption, component) caption, #component, &TemplateMenu::component##Click

// Built once on first call; the order of the entries is the order of the popup. Captions are UTF-8
// and an '&' marks the Qt accelerator letter. For example, ITEM("Adicionar", ModificaodeTabelas1)
// expands to "Adicionar", "ModificaodeTabelas1", &TemplateMenu::ModificaodeTabelas1Click.
const QList<Submenu>& menuTable() {
    static const QList<Submenu> table = {
        {"Colunas de Tabelas",
         "ColunasdeTabelas1",
         {{ITEM("Adicionar", ModificaodeTabelas1)}, {ITEM("Excluir", EXclusodeTabelas1)}},
         "N1"},
        {"La&yout de Tabelas",
         "LayoutdeTabelas1",
         {{ITEM("&Simples", Simples3)}, {ITEM("Completo", Completo1)}},
         "N6"},
        {"Listar",
         "Listar1",
         {{ITEM("Índices", Listandices1)}, {ITEM("Domínios Fixos", ListaDomniosFixoa1)}},
         "N2"},
        {"Sintaxes",
         "Sintaxe1",
         {{ITEM("Análise de Consulta", SintaxedeAnlisedeQuery1)},
          {ITEM("Atribuição de Permissões", Permisses1)},
          {ITEM("C&riação de Sinônimo", SintaxeCriaodeSinnimo1)},
          {ITEM("Criação de Usuário", SintaxedeCriaodeUsurio1)},
          {ITEM("Eliminar Processos", SintaxeMatarProcessos1)},
          {ITEM("Eliminar Tabela", SintaxeExcluirTabela1)},
          {ITEM("Expo&rtação", Exportao1)},
          {ITEM("Imp&ortação", Importao1)}},
         "N3"},
        {"Verificações",
         "Verificao1",
         {{ITEM("AK, FK E PK", VerificaodeFK1)},
          {ITEM("Constraints", ConstraintName1)},
          {ITEM("Chaves Primárias", ChavesPrimrias1)},
          {ITEM("Novas Tabelas ou Campos", NovasTabelas1)},
          {ITEM("Objetos Inválidos", VerificaodeObjetosInvlidos1)},
          {ITEM("Sequências", VerificarSequncia1)},
          {ITEM("Tabelas E&xistentes", TabelasExistentes1)},
          {ITEM("Tabelas Filhas", TabelasFilhas1)},
          {ITEM("T&abelas Pais", TabelasPais1)},
          {ITEM("Triggers", ProcurarTrigger1)},
          {ITEM("Usuários Logados", UsuriosLogados1)}},
         "N4"},
        {"Visualizar",
         "Visualizar1",
         {{ITEM("Função", VisualizarFuno1)}, {ITEM("View", VisualizarView2)}},
         nullptr},
    };
    return table;
}
#undef ITEM

} // namespace

// The context holds references, so the editor host, status panels and kind source it names must
// outlive this menu.
TemplateMenu::TemplateMenu(QMenu* popup, QToolButton* opener, const TemplateContext& context,
                           QObject* parent)
    : QObject(parent), m_opener(opener), m_context(context) {
    build(popup);
}

void TemplateMenu::build(QMenu* popup) {
    for (const Submenu& s : menuTable()) {
        auto* sub = popup->addMenu(QString::fromUtf8(s.caption));
        sub->setObjectName(QString::fromUtf8(s.component));
        for (const Item& i : s.items) {
            QAction* action = sub->addAction(QString::fromUtf8(i.caption));
            action->setObjectName(QString::fromUtf8(i.component));
            // The member pointer is copied so the lambda captures it by value; each trigger hands
            // runCommand a callable that invokes this item's handler on this object.
            const auto handler = i.handler;
            connect(action, &QAction::triggered, this,
                    [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
            // QHash::insert replaces an existing key, so a repeated component would leave only the
            // later action reachable through item().
            m_items.insert(action->objectName(), action);
        }
        // The separator goes into the top-level popup after the whole submenu, not inside it, and
        // gets a name so it can be found later.
        if (s.separatorAfter)
            popup->addSeparator()->setObjectName(QString::fromUtf8(s.separatorAfter));
    }
}

void TemplateMenu::PopupMenu1Popup() {
    // The kind is read again at each show, so a change of database kind between shows is picked
    // up. Only the items of OracleOutros records are touched; records with no matching action are
    // skipped.
    const bool oracleItems = m_context.kind.databaseKind() != kindPostgreSQL;
    for (const TemplateRecord& record : templateCatalogue())
        if (record.offeredFor == KindScope::OracleOutros)
            if (QAction* action = item(record.component))
                action->setVisible(oracleItems);
    // Releases the opener button before the menu shows, so the button no longer looks pressed.
    releaseOpener();
}

void TemplateMenu::releaseOpener() {
    if (m_opener)
        m_opener->setDown(false);
}

// A component with no catalogue record throws std::logic_error, since every handler name is
// expected to match a record. The opener is released only when runTemplate wrote text; a blank
// first answer leaves it untouched.
void TemplateMenu::run(const QString& component) {
    const TemplateRecord* record = findTemplate(component);
    if (!record)
        throw std::logic_error("no template for menu item " + component.toStdString());
    if (runTemplate(*record, m_context))
        releaseOpener();
}

// Each item's handler runs the template of the same component.
#define HANDLER(component)                                                                         \
    void TemplateMenu::component##Click() { run(QStringLiteral(#component)); }
// For example, HANDLER(Simples3) defines Simples3Click(), which calls run("Simples3").
HANDLER(ModificaodeTabelas1)
HANDLER(EXclusodeTabelas1)
HANDLER(Simples3)
HANDLER(Completo1)
HANDLER(Listandices1)
HANDLER(ListaDomniosFixoa1)
HANDLER(SintaxedeAnlisedeQuery1)
HANDLER(Permisses1)
HANDLER(SintaxeCriaodeSinnimo1)
HANDLER(SintaxedeCriaodeUsurio1)
HANDLER(SintaxeMatarProcessos1)
HANDLER(SintaxeExcluirTabela1)
HANDLER(Exportao1)
HANDLER(Importao1)
HANDLER(VerificaodeFK1)
HANDLER(ConstraintName1)
HANDLER(ChavesPrimrias1)
HANDLER(NovasTabelas1)
HANDLER(VerificaodeObjetosInvlidos1)
HANDLER(VerificarSequncia1)
HANDLER(TabelasExistentes1)
HANDLER(TabelasFilhas1)
HANDLER(TabelasPais1)
HANDLER(ProcurarTrigger1)
HANDLER(UsuriosLogados1)
HANDLER(VisualizarFuno1)
HANDLER(VisualizarView2)
#undef HANDLER
