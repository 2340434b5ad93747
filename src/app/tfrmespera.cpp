#include "app/tfrmespera.h"

TfrmEspera::TfrmEspera(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmEspera"));
    resize(500, 235);
}
