#pragma once

// The process-wide window references: each the one live instance, or null.
// The session manager's own (DMGerenciador, frmlogGerenciador,
// frmGerenciador) live with it.
#include "sessions/sessionrefs.h"

class TFMain;
class Tfrmlogin;
class TfrmSobre;
class TfrmEspera;

extern TfrmEspera* frmEspera;
extern TFMain* FMain;
extern Tfrmlogin* frmlogin;
extern TfrmSobre* frmSobre;
