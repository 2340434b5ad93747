#pragma once

#include <QObject>
#include <QString>

// The result query: SQL text, live (editable) request and the dataset over
// its rows.
class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr) : QObject(parent) {}

    bool RequestLive() const { return m_requestLive; }
    void setRequestLive(bool live) { m_requestLive = live; }

private:
    bool m_requestLive = false;
};
