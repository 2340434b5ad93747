// Wiring of the object browser and the query plan.
#include "app/tfmain.h"

#include "browser/browserdock.h"
#include "browser/plancommand.h"
#include "browser/structuredetails.h"
#include "editor/editortabs.h"
#include "engine/database.h"
#include "platform/gui/commandrunner.h"
#include "results/structureview.h"
#include "widgets/bevelpanel.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>

QAction* TFMain::addWindowCommand(const char* name, const QKeySequence& key, const QString& text,
                                  void (TFMain::*handler)()) {
    auto* a = new QAction(this);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this,
            [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    addAction(a);
    QAction* item = PopupMenu3->addAction(text);
    item->setObjectName(QLatin1String(name) + QLatin1Char('1'));
    item->setShortcut(key);
    item->setShortcutContext(Qt::WidgetShortcut); // shown only; the action owns the key
    connect(item, &QAction::triggered, this,
            [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    return item;
}

void TFMain::buildBrowser() {
    m_browser = new BrowserDock(*m_tabs, this);
    m_body->insertWidget(0, m_browser);
    m_browser->setExecute([this] { btExecClick(); });
    connect(DBGeral, &Database::connectedChanged, m_browser,
            [this](bool connected) { m_browser->connectionChanged(*DBGeral, connected); });

    auto* shown = new QToolButton(LayoutPanel1);
    shown->setObjectName(QStringLiteral("btObjetos"));
    shown->setToolTip(QStringLiteral("Objetos do banco. (F8)"));
    shown->setAutoRaise(true);
    shown->setFocusPolicy(Qt::NoFocus);
    shown->setCheckable(true);
    shown->setChecked(m_browser->isVisibleTo(this));
    shown->setGeometry(384, 2, 25, 24);
    shown->setIconSize(QSize(16, 16));
    shown->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(shown, &QToolButton::clicked, this, [this] { runCommand([this] { ObjetosClick(); }); });
    connect(m_browser, &BrowserDock::shownChanged, shown, &QToolButton::setChecked);
    addWindowCommand("Objetos", QKeySequence(Qt::Key_F8), QStringLiteral("&Objetos do Banco"),
                     &TFMain::ObjetosClick);

    // The structure page's table details, read on the browser's connection.
    auto* details =
        new StructureDetails(m_browser->actionsReader(), *grdStru, {btClipboard, btOrdena}, this);
    m_structure->setAfterFill([details](Query& query) { details->update(query); });

    m_plan =
        std::make_unique<PlanCommand>(*DBGeral, *m_tabs, static_cast<const KindSource&>(*this));
    addWindowCommand("Plano", QKeySequence(Qt::Key_F9), QStringLiteral("&Plano de Execução"),
                     &TFMain::PlanoClick);
}

void TFMain::ObjetosClick() { m_browser->setShown(!m_browser->isVisibleTo(this)); }

void TFMain::PlanoClick() { m_plan->PlanoClick(); }
