#pragma once

#include <QString>

// The Windows file functions disregard blanks at the end of a file name; so do
// ours, wherever a name reaches the file system.
namespace FileNames {

QString effective(const QString& path);

} // namespace FileNames
