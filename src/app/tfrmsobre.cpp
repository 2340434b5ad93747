#include "app/tfrmsobre.h"

TfrmSobre::TfrmSobre(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSobre"));
    resize(442, 303);
}
