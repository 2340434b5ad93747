#pragma once

#include <QString>

// Process-wide identity and places the rest of the program asks for.
namespace AppInfo {

// The application's title: caption of the error display and of plain messages.
QString title();
void setTitle(const QString& title);

// The folder of the running executable, where settings files live and where
// file dialogs start. Tests point it at a temporary folder.
QString executableFolder();
void setExecutableFolder(const QString& folder);

} // namespace AppInfo
