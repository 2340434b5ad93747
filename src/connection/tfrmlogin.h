#pragma once

#include "widgets/kindsource.h"

#include <QDialog>

// The login dialog: database kind, server, user and password of the main
// connection. Created once at start-up and reused.
class Tfrmlogin : public QDialog, public KindSource {
    Q_OBJECT
public:
    explicit Tfrmlogin(QWidget* parent = nullptr);
    int databaseKind() const override { return m_kind; }
    // Chooses the item of the kind radio group rgTipoBanco.
    void setDatabaseKind(int kind) { m_kind = kind; }

private:
    int m_kind = kindOracle;
};
