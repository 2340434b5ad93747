#pragma once

#include <QString>
#include <optional>

// The Windows file functions disregard blanks at the end of a file name; so do
// ours, wherever a name reaches the file system.
namespace FileNames {

QString effective(const QString& path);

// Gives file the owner and group of model where the system lets this process
// (a file replaced by another keeps them); elsewhere it does nothing.
void keepOwner(const QString& model, const QString& file);

// The file a name finally stands for: a symbolic link's target (through a
// chain of links, also when the last one names no file yet), else the name.
QString throughLinks(const QString& path);

// What an existing name is when it is no regular file or folder ("um
// dispositivo", "um pipe (FIFO)", "um socket"); empty otherwise.
QString specialKind(const QString& path);

// Puts file in place of target in one step, replacing a target that exists;
// a reader sees the old file or the new one, never none. Returns the system's
// reason when it fails, else nothing.
std::optional<QString> replace(const QString& file, const QString& target);

// A second name for file (a hard link), so that the file outlives its
// replacement under the first name; false where the system cannot.
bool secondName(const QString& file, const QString& name);

} // namespace FileNames
