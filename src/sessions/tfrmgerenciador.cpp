#include "sessions/tfrmgerenciador.h"

TfrmGerenciador::TfrmGerenciador(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmGerenciador"));
}
