#include "templates/templatemenu.h"

#include "platform/gui/commandrunner.h"
#include "sql/databasekind.h"
#include "templates/templatecatalogue.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <stdexcept>

namespace {

struct Item {
    const char* caption;
    const char* component;
    void (TemplateMenu::*handler)();
};

struct Submenu {
    const char* caption;
    const char* component;
    QList<Item> items;
    const char* separatorAfter; // component name of the separator line, or null
};

using M = TemplateMenu;

const QList<Submenu>& menuTable() {
    static const QList<Submenu> table = {
        {"Colunas de Tabelas",
         "ColunasdeTabelas1",
         {{"Adicionar", "ModificaodeTabelas1", &M::ModificaodeTabelas1Click},
          {"Excluir", "EXclusodeTabelas1", &M::EXclusodeTabelas1Click}},
         "N1"},
        {"La&yout de Tabelas",
         "LayoutdeTabelas1",
         {{"&Simples", "Simples3", &M::Simples3Click},
          {"Completo", "Completo1", &M::Completo1Click}},
         "N6"},
        {"Listar",
         "Listar1",
         {{"Índices", "Listandices1", &M::Listandices1Click},
          {"Domínios Fixos", "ListaDomniosFixoa1", &M::ListaDomniosFixoa1Click}},
         "N2"},
        {"Sintaxes",
         "Sintaxe1",
         {{"Análise de Consulta", "SintaxedeAnlisedeQuery1", &M::SintaxedeAnlisedeQuery1Click},
          {"Atribuição de Permissões", "Permisses1", &M::Permisses1Click},
          {"C&riação de Sinônimo", "SintaxeCriaodeSinnimo1", &M::SintaxeCriaodeSinnimo1Click},
          {"Criação de Usuário", "SintaxedeCriaodeUsurio1", &M::SintaxedeCriaodeUsurio1Click},
          {"Eliminar Processos", "SintaxeMatarProcessos1", &M::SintaxeMatarProcessos1Click},
          {"Eliminar Tabela", "SintaxeExcluirTabela1", &M::SintaxeExcluirTabela1Click},
          {"Expo&rtação", "Exportao1", &M::Exportao1Click},
          {"Imp&ortação", "Importao1", &M::Importao1Click}},
         "N3"},
        {"Verificações",
         "Verificao1",
         {{"AK, FK E PK", "VerificaodeFK1", &M::VerificaodeFK1Click},
          {"Constraints", "ConstraintName1", &M::ConstraintName1Click},
          {"Chaves Primárias", "ChavesPrimrias1", &M::ChavesPrimrias1Click},
          {"Novas Tabelas ou Campos", "NovasTabelas1", &M::NovasTabelas1Click},
          {"Objetos Inválidos", "VerificaodeObjetosInvlidos1",
           &M::VerificaodeObjetosInvlidos1Click},
          {"Sequências", "VerificarSequncia1", &M::VerificarSequncia1Click},
          {"Tabelas E&xistentes", "TabelasExistentes1", &M::TabelasExistentes1Click},
          {"Tabelas Filhas", "TabelasFilhas1", &M::TabelasFilhas1Click},
          {"T&abelas Pais", "TabelasPais1", &M::TabelasPais1Click},
          {"Triggers", "ProcurarTrigger1", &M::ProcurarTrigger1Click},
          {"Usuários Logados", "UsuriosLogados1", &M::UsuriosLogados1Click}},
         "N4"},
        {"Visualizar",
         "Visualizar1",
         {{"Função", "VisualizarFuno1", &M::VisualizarFuno1Click},
          {"View", "VisualizarView2", &M::VisualizarView2Click}},
         nullptr},
    };
    return table;
}

} // namespace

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
            const auto handler = i.handler;
            connect(action, &QAction::triggered, this,
                    [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
            m_items.insert(action->objectName(), action);
        }
        if (s.separatorAfter)
            popup->addSeparator()->setObjectName(QString::fromUtf8(s.separatorAfter));
    }
}

void TemplateMenu::PopupMenu1Popup() {
    const bool oracleItems = m_context.kind.databaseKind() != kindPostgreSQL;
    for (const TemplateRecord& record : templateCatalogue())
        if (record.offeredFor == KindScope::OracleOutros)
            if (QAction* action = item(record.component))
                action->setVisible(oracleItems);
    releaseOpener();
}

void TemplateMenu::releaseOpener() {
    if (m_opener)
        m_opener->setDown(false);
}

void TemplateMenu::run(const QString& component) {
    const TemplateRecord* record = findTemplate(component);
    if (!record)
        throw std::logic_error("no template for menu item " + component.toStdString());
    if (runTemplate(*record, m_context))
        releaseOpener();
}

void TemplateMenu::ModificaodeTabelas1Click() { run(QStringLiteral("ModificaodeTabelas1")); }
void TemplateMenu::EXclusodeTabelas1Click() { run(QStringLiteral("EXclusodeTabelas1")); }
void TemplateMenu::Simples3Click() { run(QStringLiteral("Simples3")); }
void TemplateMenu::Completo1Click() { run(QStringLiteral("Completo1")); }
void TemplateMenu::Listandices1Click() { run(QStringLiteral("Listandices1")); }
void TemplateMenu::ListaDomniosFixoa1Click() { run(QStringLiteral("ListaDomniosFixoa1")); }
void TemplateMenu::SintaxedeAnlisedeQuery1Click() {
    run(QStringLiteral("SintaxedeAnlisedeQuery1"));
}
void TemplateMenu::Permisses1Click() { run(QStringLiteral("Permisses1")); }
void TemplateMenu::SintaxeCriaodeSinnimo1Click() { run(QStringLiteral("SintaxeCriaodeSinnimo1")); }
void TemplateMenu::SintaxedeCriaodeUsurio1Click() {
    run(QStringLiteral("SintaxedeCriaodeUsurio1"));
}
void TemplateMenu::SintaxeMatarProcessos1Click() { run(QStringLiteral("SintaxeMatarProcessos1")); }
void TemplateMenu::SintaxeExcluirTabela1Click() { run(QStringLiteral("SintaxeExcluirTabela1")); }
void TemplateMenu::Exportao1Click() { run(QStringLiteral("Exportao1")); }
void TemplateMenu::Importao1Click() { run(QStringLiteral("Importao1")); }
void TemplateMenu::VerificaodeFK1Click() { run(QStringLiteral("VerificaodeFK1")); }
void TemplateMenu::ConstraintName1Click() { run(QStringLiteral("ConstraintName1")); }
void TemplateMenu::ChavesPrimrias1Click() { run(QStringLiteral("ChavesPrimrias1")); }
void TemplateMenu::NovasTabelas1Click() { run(QStringLiteral("NovasTabelas1")); }
void TemplateMenu::VerificaodeObjetosInvlidos1Click() {
    run(QStringLiteral("VerificaodeObjetosInvlidos1"));
}
void TemplateMenu::VerificarSequncia1Click() { run(QStringLiteral("VerificarSequncia1")); }
void TemplateMenu::TabelasExistentes1Click() { run(QStringLiteral("TabelasExistentes1")); }
void TemplateMenu::TabelasFilhas1Click() { run(QStringLiteral("TabelasFilhas1")); }
void TemplateMenu::TabelasPais1Click() { run(QStringLiteral("TabelasPais1")); }
void TemplateMenu::ProcurarTrigger1Click() { run(QStringLiteral("ProcurarTrigger1")); }
void TemplateMenu::UsuriosLogados1Click() { run(QStringLiteral("UsuriosLogados1")); }
void TemplateMenu::VisualizarFuno1Click() { run(QStringLiteral("VisualizarFuno1")); }
void TemplateMenu::VisualizarView2Click() { run(QStringLiteral("VisualizarView2")); }
