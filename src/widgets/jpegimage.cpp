#include "widgets/jpegimage.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

// Pictures larger than this are refused rather than allocated.
constexpr JDIMENSION kMaxSide = 16384;

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the stage that called into the library. The stages below
// keep no C++ objects alive across setjmp, so the jump skips no destructor.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool warned;
};

void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (a truncated file, corrupt data) mean a damaged picture: keep the
// first message and let decoding finish so the stage can refuse the result.
void emitMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && !err->warned) {
        err->warned = true;
        (*cinfo->err->format_message)(cinfo, err->message);
    }
}

struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
};

// Reads the header and starts decompression into 4-byte RGBX pixels.
bool start(Decoder* d, const unsigned char* data, unsigned long size) {
    if (setjmp(d->err.jump))
        return false;
    jpeg_mem_src(&d->cinfo, data, size);
    jpeg_read_header(&d->cinfo, TRUE);
    d->cinfo.out_color_space = JCS_EXT_RGBX;
    jpeg_start_decompress(&d->cinfo);
    return !d->err.warned;
}

bool readRows(Decoder* d, unsigned char* bits, long bytesPerLine) {
    if (setjmp(d->err.jump))
        return false;
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        JSAMPROW row = bits + long(d->cinfo.output_scanline) * bytesPerLine;
        jpeg_read_scanlines(&d->cinfo, &row, 1);
    }
    jpeg_finish_decompress(&d->cinfo);
    return !d->err.warned;
}

} // namespace

QImage JpegImage::decode(const QByteArray& data, QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    if (data.isEmpty())
        return fail(QStringLiteral("Arquivo JPEG vazio"));

    Decoder d{};
    d.cinfo.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = errorExit;
    d.err.pub.emit_message = emitMessage;
    jpeg_create_decompress(&d.cinfo);

    QImage image;
    bool ok = start(&d, reinterpret_cast<const unsigned char*>(data.constData()),
                    static_cast<unsigned long>(data.size()));
    if (ok && (d.cinfo.output_width > kMaxSide || d.cinfo.output_height > kMaxSide)) {
        ok = false;
        std::snprintf(d.err.message, sizeof d.err.message, "Imagem JPEG grande demais (%ux%u)",
                      unsigned(d.cinfo.output_width), unsigned(d.cinfo.output_height));
    }
    if (ok) {
        image =
            QImage(int(d.cinfo.output_width), int(d.cinfo.output_height), QImage::Format_RGBX8888);
        ok = !image.isNull() && readRows(&d, image.bits(), long(image.bytesPerLine()));
    }
    const QString message = QString::fromLocal8Bit(d.err.message);
    jpeg_destroy_decompress(&d.cinfo);
    if (!ok)
        return fail(message.isEmpty() ? QStringLiteral("Imagem JPEG inválida") : message);
    return image;
}

QImage JpegImage::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return QImage();
    }
    return decode(file.readAll(), error);
}
