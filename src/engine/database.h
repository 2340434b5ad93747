#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// One connection to an alias of the engine.
class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr) : QObject(parent) {}
};
