#pragma once

#include <QString>

// Opens a document (local path) or an address with the program the desktop
// has registered for it. Returns false when nothing could open it.
bool shellOpen(const QString& documentOrAddress);
