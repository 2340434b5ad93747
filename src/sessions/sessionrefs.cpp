/*
 * Storage for the manager's shared references; all start null or empty.
 */
#include "sessions/sessionrefs.h"

TDMGerenciador* DMGerenciador = nullptr;
TfrmlogGerenciador* frmlogGerenciador = nullptr;
TfrmGerenciador* frmGerenciador = nullptr;
QString AliasGerenciador;
