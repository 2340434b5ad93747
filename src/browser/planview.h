#pragma once

#include "browser/queryplan.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;

// A query plan drawn as a tree: each step with the relation it reads, its
// estimated rows and cost and, once measured, its actual rows and time; the
// costliest steps marked. The plan's text goes to the clipboard on request.
class PlanView : public QDialog {
    Q_OBJECT
public:
    PlanView(const QueryPlan& plan, const QString& statement, QWidget* parent = nullptr);

    // What "Medir (ANALYZE)" runs; without it the button is hidden.
    void setAnalyze(std::function<std::optional<QueryPlan>()> analyze);
    void setPlan(const QueryPlan& plan);
    const QueryPlan& plan() const { return m_plan; }

    void copyText();
    void analyze();

    QTreeWidget& tree() const { return *m_tree; }

private:
    QueryPlan m_plan;
    std::function<std::optional<QueryPlan>()> m_analyze;
    QTreeWidget* m_tree = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_measure = nullptr;
};
