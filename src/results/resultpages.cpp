/*
 * Each call to open runs one statement read-only and builds a new tab page that holds its own
 * grid, model, row proxy and grid tools, all parented under the page so that deleting the page
 * frees them together. The page list holds guarded pointers, so a page deleted elsewhere reads as
 * null and clear skips it. Page and tab numbers come from the list size, so they start again at 1
 * after clear.
 */
#include "results/resultpages.h"

#include "engine/query.h"
#include "results/gridtools.h"
#include "results/resultmodel.h"
#include "results/resultrows.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

ResultPages::ResultPages(QTabWidget& tabs, Database& database, QObject* parent)
    : QObject(parent), m_tabs(tabs), m_db(database) {}

ResultPages::~ResultPages() { clear(); }

Query& ResultPages::open(const QString& sql) {
    // The page stays in a unique_ptr until it becomes a tab, so if Open throws, the page and the
    // query under it are destroyed and no tab is added.
    auto page = std::make_unique<QWidget>();
    auto* query = new Query(page.get());
    query->setObjectName(QStringLiteral("Resultado%1").arg(m_pages.size() + 1));
    query->setDatabase(&m_db);
    query->setSQL(sql);
    query->setRequestLive(false);
    query->Open();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QTableView(page.get());
    grid->setObjectName(QStringLiteral("gdResultado"));
    layout->addWidget(grid);
    auto* model = new ResultModel(*query, grid);
    auto* rows = new ResultRows(grid);
    rows->setSourceModel(model);
    grid->setModel(rows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    // The same sorting, filter, find and copy as the main grid.
    auto* tools = new GridTools(*query, *grid, *model, *rows, grid);
    grid->installEventFilter(tools);
    // From here the tab widget owns the page.
    QWidget* shown = page.release();
    shown->setObjectName(QStringLiteral("pgResultado%1").arg(m_pages.size() + 1));
    const int at = m_tabs.addTab(shown, QStringLiteral("Resultado %1").arg(m_pages.size() + 1));
    m_tabs.setTabToolTip(at, sql);
    m_pages.append(shown);
    return *query;
}

Query* ResultPages::query(int index) const {
    QWidget* p = page(index);
    // Finds the query among the page's children, where open created it; null for an index out of
    // range or a page already deleted.
    return p ? p->findChild<Query*>() : nullptr;
}

void ResultPages::clear() {
    for (const QPointer<QWidget>& p : m_pages)
        if (p) {
            const int at = m_tabs.indexOf(p);
            if (at >= 0)
                m_tabs.removeTab(at);
            // Removing a tab does not delete its widget, so the page is deleted here, along with
            // its query and grid.
            delete p.data();
        }
    m_pages.clear();
}
