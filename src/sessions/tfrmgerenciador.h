#pragma once

#include <QWidget>

// The session manager's window listing the server's sessions.
class TfrmGerenciador : public QWidget {
    Q_OBJECT
public:
    explicit TfrmGerenciador(QWidget* parent = nullptr);
};
