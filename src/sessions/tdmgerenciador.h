#pragma once

#include <QObject>

// The session manager's data module, holding its own connection.
class TDMGerenciador : public QObject {
    Q_OBJECT
public:
    explicit TDMGerenciador(QObject* parent = nullptr);
};
