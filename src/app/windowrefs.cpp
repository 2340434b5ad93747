#include "app/windowrefs.h"

TfrmEspera* frmEspera = nullptr;
TFMain* FMain = nullptr;
Tfrmlogin* frmlogin = nullptr;
TDMGerenciador* DMGerenciador = nullptr;
TfrmSobre* frmSobre = nullptr;
TfrmlogGerenciador* frmlogGerenciador = nullptr;
TfrmGerenciador* frmGerenciador = nullptr;
