// Wiring of the object browser and the query plan.
#include "app/tfmain.h"

#include "browser/browserdock.h"
#include "browser/plancommand.h"
#include "browser/structuredetails.h"
#include "editor/editortabs.h"
#include "engine/database.h"
#include "results/structureview.h"
#include "widgets/bevelpanel.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

void TFMain::buildBrowser() {
    m_browser = new BrowserDock(*m_tabs, this);
    m_body->insertWidget(0, m_browser);
    m_browser->setExecute([this] { btExecClick(); });
    connect(DBGeral, &Database::connectedChanged, m_browser,
            [this](bool connected) { m_browser->connectionChanged(*DBGeral, connected); });

    // The command table made the button; its picture is one of the style's.
    QToolButton* shown = button(ToolButton::btObjetos);
    shown->setChecked(m_browser->isVisibleTo(this));
    shown->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(m_browser, &BrowserDock::shownChanged, shown, &QToolButton::setChecked);

    // The structure page's table details, read on the browser's connection.
    auto* details =
        new StructureDetails(m_browser->actionsReader(), *grdStru, {btClipboard, btOrdena}, this);
    m_structure->setAfterFill([details](Query& query) { details->update(query); });

    m_plan =
        std::make_unique<PlanCommand>(*DBGeral, *m_tabs, static_cast<const KindSource&>(*this));
}

void TFMain::ObjetosClick() {
    const bool shown = !m_browser->isVisibleTo(this);
    m_browser->setShown(shown);
    if (isMaximized() || isFullScreen())
        return;
    // The panel comes beside the editors: the window grows by its width, as
    // far as the screen allows, so the toolbar and the grid keep theirs; it
    // gives the same back when the panel goes.
    int growth = -m_browserGrowth;
    if (shown) {
        const int room = screen() ? screen()->availableGeometry().width() - width() : 0;
        growth = std::clamp(m_browser->width(), 0, std::max(room, 0));
    }
    m_browserGrowth = shown ? growth : 0;
    resize(width() + growth, height());
}

void TFMain::PlanoClick() { m_plan->PlanoClick(); }
