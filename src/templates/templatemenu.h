#pragma once

#include "templates/templaterun.h"

#include <QHash>
#include <QObject>

class QAction;
class QMenu;
class QToolButton;

// The template drop-down menu of the open button: its submenus and items,
// the visibility of the Oracle-only items, and one click handler per item.
class TemplateMenu : public QObject {
    Q_OBJECT
public:
    // Fills popup (PopupMenu1) with the catalogue's items; opener is the
    // button the menu drops from (btabrir).
    TemplateMenu(QMenu* popup, QToolButton* opener, const TemplateContext& context,
                 QObject* parent = nullptr);

    // Each time the menu is about to show: hides the items offered for
    // Oracle and Outros only while the kind is PostgreSQL.
    void PopupMenu1Popup();

    QAction* item(const QString& component) const { return m_items.value(component); }

    // Colunas de Tabelas
    void ModificaodeTabelas1Click();
    void EXclusodeTabelas1Click();
    // Layout de Tabelas
    void Simples3Click();
    void Completo1Click();
    // Listar
    void Listandices1Click();
    void ListaDomniosFixoa1Click();
    // Sintaxes
    void SintaxedeAnlisedeQuery1Click();
    void Permisses1Click();
    void SintaxeCriaodeSinnimo1Click();
    void SintaxedeCriaodeUsurio1Click();
    void SintaxeMatarProcessos1Click();
    void SintaxeExcluirTabela1Click();
    void Exportao1Click();
    void Importao1Click();
    // Verificações
    void VerificaodeFK1Click();
    void ConstraintName1Click();
    void ChavesPrimrias1Click();
    void NovasTabelas1Click();
    void VerificaodeObjetosInvlidos1Click();
    void VerificarSequncia1Click();
    void TabelasExistentes1Click();
    void TabelasFilhas1Click();
    void TabelasPais1Click();
    void ProcurarTrigger1Click();
    void UsuriosLogados1Click();
    // Visualizar
    void VisualizarFuno1Click();
    void VisualizarView2Click();

private:
    void build(QMenu* popup);
    void run(const QString& component);
    void releaseOpener();

    QToolButton* m_opener;
    TemplateContext m_context;
    QHash<QString, QAction*> m_items;
};
