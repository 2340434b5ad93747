#pragma once

#include <QString>

// The Windows file functions disregard blanks at the end of a file name; so do
// ours, wherever a name reaches the file system.
namespace FileNames {

QString effective(const QString& path);

// Gives file the owner and group of model where the system lets this process
// (a file replaced by another keeps them); elsewhere it does nothing.
void keepOwner(const QString& model, const QString& file);

} // namespace FileNames
