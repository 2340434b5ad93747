#include "sessions/tdmgerenciador.h"

TDMGerenciador::TDMGerenciador(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DMGerenciador"));
}
