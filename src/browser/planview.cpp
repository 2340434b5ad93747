/*
 * Builds the plan dialog: the statement at the top, a tree of plan steps, a summary line, and
 * buttons to measure, copy and close. setPlan fills the tree from a QueryPlan and is called both
 * by the constructor and after a measurement, so the tree, the hidden columns and the summary
 * always follow m_plan. The measure button stays hidden until setAnalyze supplies a callback; a
 * click runs that callback through runCommand and replaces the plan with what it returns.
 */
#include "browser/planview.h"

#include "platform/gui/commandrunner.h"
#include "platform/gui/fixedpitchfont.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The tree's column order; ColumnCount is the number of columns and bounds the loops over all of
// them.
enum Column { Operation, Relation, Rows, Cost, ActualRows, ActualTime, Detail, ColumnCount };

// Whole values print without decimals and others with two: 12.0 shows as 12 and 1234.567 as
// 1234.57. A missing value gives empty text.
QString figure(const std::optional<double>& value) {
    if (!value)
        return {};
    return *value == double(qint64(*value)) ? QString::number(qint64(*value))
                                            : QString::number(*value, 'f', 2);
}

// Fills one item from a node, then recurses with a new child item per child node, so the tree
// mirrors the plan's nesting.
void addNode(const PlanNode& n, QTreeWidgetItem* item) {
    item->setText(Operation, n.operation);
    item->setText(Relation, n.relation);
    item->setText(Rows, figure(n.rows));
    // Cost shows as startup..total, for example 0..35.5. A missing startup cost prints as 0, and a
    // missing total cost leaves the cell empty.
    item->setText(Cost, n.totalCost ? figure(n.startupCost.value_or(0)) + QStringLiteral("..") +
                                          figure(n.totalCost)
                                    : QString());
    item->setText(ActualRows, figure(n.actualRows));
    item->setText(ActualTime, figure(n.actualTime));
    item->setText(Detail, n.detail);
    item->setToolTip(Operation, n.detail);
    for (int c : {Rows, Cost, ActualRows, ActualTime})
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // A costliest step gets bold text and a tinted background in every column, a marker before its
    // operation, and a tooltip prefix ahead of its detail.
    if (n.costliest) {
        QFont bold = item->font(Operation);
        bold.setBold(true);
        for (int c = 0; c < ColumnCount; ++c) {
            item->setFont(c, bold);
            item->setBackground(c, QColor(255, 214, 204));
        }
        item->setText(Operation, QStringLiteral("▲ ") + n.operation);
        item->setToolTip(Operation, QStringLiteral("Passo mais custoso. ") + n.detail);
    }
    for (const PlanNode& c : n.children)
        addNode(c, new QTreeWidgetItem(item));
}

} // namespace

PlanView::PlanView(const QueryPlan& plan, const QString& statement, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmPlano"));
    setWindowTitle(QStringLiteral("Plano de Execução"));
    resize(820, 420);
    auto* layout = new QVBoxLayout(this);
    // Only the first 300 characters are shown, after runs of whitespace have been collapsed into
    // single spaces.
    auto* sql = new QLabel(statement.simplified().left(300), this);
    sql->setObjectName(QStringLiteral("lblComando"));
    sql->setFont(fixedPitchFont());
    sql->setWordWrap(true);
    layout->addWidget(sql);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("trvPlano"));
    m_tree->setHeaderLabels({QStringLiteral("Operação"), QStringLiteral("Relação"),
                             QStringLiteral("Linhas est."), QStringLiteral("Custo"),
                             QStringLiteral("Linhas reais"), QStringLiteral("Tempo (ms)"),
                             QStringLiteral("Condições")});
    layout->addWidget(m_tree, 1);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblResumo"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);
    auto* buttons = new QHBoxLayout;
    m_measure = new QPushButton(QStringLiteral("&Medir (ANALYZE)"), this);
    m_measure->setObjectName(QStringLiteral("btMedir"));
    m_measure->setToolTip(QStringLiteral("Executa o comando, mede cada passo e desfaz o que ele "
                                         "alterou"));
    m_measure->hide();
    auto* copy = new QPushButton(QStringLiteral("&Copiar Texto"), this);
    copy->setObjectName(QStringLiteral("btCopiarPlano"));
    auto* close = new QPushButton(QStringLiteral("&Fechar"), this);
    close->setObjectName(QStringLiteral("btFecharPlano"));
    buttons->addWidget(m_measure);
    buttons->addStretch(1);
    buttons->addWidget(copy);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(m_measure, &QPushButton::clicked, this, [this] { runCommand([this] { analyze(); }); });
    connect(copy, &QPushButton::clicked, this, [this] { runCommand([this] { copyText(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // setPlan uses m_tree and m_summary, so it must run after both have been built.
    setPlan(plan);
}

void PlanView::setAnalyze(std::function<std::optional<QueryPlan>()> analyze) {
    m_analyze = std::move(analyze);
    // An empty function hides the button again.
    m_measure->setVisible(bool(m_analyze));
}

void PlanView::setPlan(const QueryPlan& plan) {
    m_plan = plan;
    // Clearing first lets a measured plan replace the estimated one instead of being added after
    // it.
    m_tree->clear();
    for (const PlanNode& n : plan.roots)
        addNode(n, new QTreeWidgetItem(m_tree));
    m_tree->expandAll();
    // The actual rows and time columns are shown only for a plan that was analyzed.
    m_tree->setColumnHidden(ActualRows, !plan.analyzed);
    m_tree->setColumnHidden(ActualTime, !plan.analyzed);
    for (int c = 0; c < ColumnCount; ++c)
        m_tree->resizeColumnToContents(c);
    m_summary->setText(plan.summary);
    // The label is hidden when the plan has no summary to show.
    m_summary->setVisible(!plan.summary.isEmpty());
}

void PlanView::copyText() { QApplication::clipboard()->setText(m_plan.text()); }

void PlanView::analyze() {
    if (!m_analyze)
        return;
    // A nullopt result, as when the user declines, leaves the current plan in place.
    if (const auto measured = m_analyze())
        setPlan(*measured);
}
