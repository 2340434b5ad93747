#include "connection/tfrmlogin.h"

Tfrmlogin::Tfrmlogin(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("frmlogin")); }
