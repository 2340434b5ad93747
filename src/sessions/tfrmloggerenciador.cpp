#include "sessions/tfrmloggerenciador.h"

TfrmlogGerenciador::TfrmlogGerenciador(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmlogGerenciador"));
}
