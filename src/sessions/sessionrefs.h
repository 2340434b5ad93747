#pragma once

#include <QString>

// The session manager's process-wide references: each the one live
// instance, or null.
class TDMGerenciador;
class TfrmlogGerenciador;
class TfrmGerenciador;

extern TDMGerenciador* DMGerenciador;
// Set from the creation of a manager login dialog until its manager session
// ends; while the main window can take a command, set means a session
// window is open.
extern TfrmlogGerenciador* frmlogGerenciador;
// Set exactly while a session window is open.
extern TfrmGerenciador* frmGerenciador;

// The alias the manager connects with: the last alias whose driver is ORACLE,
// upper-cased, found when a login dialog is created.
extern QString AliasGerenciador;
