#pragma once

// The process-wide window references: each the one live instance, or null.
class TFMain;
class Tfrmlogin;
class TDMGerenciador;
class TfrmSobre;
class TfrmlogGerenciador;
class TfrmGerenciador;
class TfrmEspera;

extern TfrmEspera* frmEspera;
extern TFMain* FMain;
extern Tfrmlogin* frmlogin;
extern TDMGerenciador* DMGerenciador;
extern TfrmSobre* frmSobre;
extern TfrmlogGerenciador* frmlogGerenciador;
extern TfrmGerenciador* frmGerenciador;
