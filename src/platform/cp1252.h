#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the single-byte encoding of every file the program reads or
// writes. Bytes without a character (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// control code of the same value, as Windows does, so they survive a round trip.
namespace Cp1252 {

QString decode(const QByteArray& bytes);

// Characters outside the code page become '?'.
QByteArray encode(const QString& text);

// True when every character of text has a byte in the code page.
bool canEncode(const QString& text);

} // namespace Cp1252
