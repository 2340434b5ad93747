#pragma once

#include <QByteArray>
#include <QString>

// The on-disk form of SQL files: Windows-1252 bytes, CR LF line ends.
namespace SqlFileFormat {

// File bytes to editor text: ends at the first NUL byte; every lone CR or LF
// becomes CR LF.
QString decode(const QByteArray& bytes);

// Editor text to file bytes: trimmed of characters of code 32 or below,
// split at CR LF, lone CR and lone LF, each line followed by CR LF.
QByteArray encode(const QString& text);

// Reads a file into editor text; a file that cannot be read raises an
// AppError naming the file and the system's reason.
QString read(const QString& path);

// Writes editor text to a file in the on-disk form. The bytes go to a
// temporary file beside it that replaces the file only when complete, so a
// failed write leaves nothing half-written under the name. A failure raises
// an AppError naming the file and the system's reason.
void write(const QString& path, const QString& text);

// Index of the first character the code page has no byte for, or -1. Such
// characters would be written as '?'.
qsizetype firstUnencodable(const QString& text);

} // namespace SqlFileFormat
