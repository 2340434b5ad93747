#pragma once

#include "browser/browseritem.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

class BrowserReader;

// The object browser's tree: one model filled from the server's catalogue a
// level at a time, as the view opens each entry. A filter narrows the
// objects (tables, views, routines...) of every folder to those whose name
// holds its text.
class BrowserModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit BrowserModel(BrowserReader& reader, QObject* parent = nullptr);
    ~BrowserModel() override;

    // Connected: the schemas are read when the view asks for them.
    void setConnected(bool connected);
    // Forgets what was read and reads the first level again.
    void refresh();
    void setFilter(const QString& text);
    QString filter() const { return m_filter; }

    const BrowserItem* item(const QModelIndex& index) const;
    // Entries being read now.
    int reading() const { return m_reading; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // An entry's children arrived (or its read failed).
    void levelRead(const QModelIndex& parent);

private:
    struct Node;
    Node* node(const QModelIndex& index) const;
    QModelIndex indexOf(Node* node) const;
    void answer(Node* node, quint64 generation, const QList<BrowserItem>& items,
                const QString& error);
    bool passes(const Node& child) const;
    void showChildren(Node* node);
    void refilter(Node* node);

    BrowserReader& m_reader;
    std::unique_ptr<Node> m_root;
    QString m_filter;
    bool m_connected = false;
    quint64 m_generation = 0;
    int m_reading = 0;
};
