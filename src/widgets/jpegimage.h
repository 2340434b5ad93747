#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// JPEG pictures decoded with libjpeg's own C API (not Qt's image plugins).
namespace JpegImage {

// The decoded picture, or a null image when the data is not a complete,
// undamaged JPEG; then *error (if given) says why.
QImage decode(const QByteArray& data, QString* error = nullptr);

// The same for a file, Qt resources (":/...") included.
QImage load(const QString& path, QString* error = nullptr);

} // namespace JpegImage
