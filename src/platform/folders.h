#pragma once

#include <QString>

namespace Folders {

// Makes folder and the folders above it that are missing. Returns nothing
// when the folder exists afterwards; otherwise the message for the user,
// naming the folder and the system's reason.
QString make(const QString& folder);

} // namespace Folders
