#pragma once

#include <QString>

// Process-wide identity and places the rest of the program asks for.
namespace AppInfo {

// The application's title: caption of the error display and of plain messages.
QString title();
void setTitle(const QString& title);

// The folder of the running executable, where the shipped settings files are
// and where file dialogs start. Tests point it at a temporary folder.
QString executableFolder();
void setExecutableFolder(const QString& folder);

// The user's configuration folder of the program (~/.config/vantelo here),
// for the user's settings files and the remembered windows. Tests point it
// at a temporary folder; the empty text goes back to the user's.
QString userConfigFolder();
void setUserConfigFolder(const QString& folder);

} // namespace AppInfo
