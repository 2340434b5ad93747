/*
 * Defines the window pointers declared in the header, each starting null.
 */
#include "app/windowrefs.h"

TfrmEspera* frmEspera = nullptr;
TFMain* FMain = nullptr;
Tfrmlogin* frmlogin = nullptr;
TfrmSobre* frmSobre = nullptr;
