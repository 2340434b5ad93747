#pragma once

#include <QDialog>

// The session manager's login dialog.
class TfrmlogGerenciador : public QDialog {
    Q_OBJECT
public:
    explicit TfrmlogGerenciador(QWidget* parent = nullptr);
};
