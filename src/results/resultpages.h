#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class Database;
class Query;
class QTabWidget;
class QWidget;

// The pages of the results an execution of several statements returned
// before its last one (which the main grid shows): each a read-only grid of
// its own beside "Dados" and "Estrutura", until the next execution.
class ResultPages : public QObject {
    Q_OBJECT
public:
    ResultPages(QTabWidget& tabs, Database& database, QObject* parent = nullptr);
    ~ResultPages() override;

    // Opens sql read-only and shows its rows on a new page; throws what the
    // open throws, and then adds no page.
    Query& open(const QString& sql);
    void clear();
    int count() const { return int(m_pages.size()); }
    QWidget* page(int index) const { return m_pages.value(index); }
    Query* query(int index) const;

private:
    QTabWidget& m_tabs;
    Database& m_db;
    QList<QPointer<QWidget>> m_pages;
};
