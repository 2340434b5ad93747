// JPEG decoding through libjpeg, checked against Qt's own JPEG reader and
// writer (a separate decoder) on the program's artwork and on made-up pictures.
#include "support/qtprinters.h"
#include "widgets/jpegimage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads a bundled resource whole. A failed open is recorded as a non-fatal failure naming the
// path, and the bytes returned are then empty, so later decode checks fail as well.
QByteArray resource(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Qt's image plugin, used here only as the independent reader.
QImage decodeWithQt(const QByteArray& bytes) {
    // The buffer is given to QImageReader unopened, and the reader opens it itself. Converting to
    // RGBX8888 puts Qt's result in one fixed 32-bit format, whatever format the plugin hands back,
    // so pixel() gives values that compare directly.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "jpeg");
    return reader.read().convertToFormat(QImage::Format_RGBX8888);
}

// A write failure is reported with Qt's error string. The bytes returned are whatever the buffer
// holds by then, possibly nothing.
QByteArray encodeWithQt(const QImage& image, int quality) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return buffer.data();
}

// Takes the largest absolute difference over red, green and blue, ignoring alpha; pixels
// (10,20,30) and (12,19,30) give 2. Only a's size is walked, so callers assert equal sizes first.
int largestDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

TEST(JpegImage, DecodesTheArtworkLikeAnIndependentReader) {
    // The format check runs first, so a missing Qt jpeg plugin fails plainly rather than looking
    // like a decode mismatch.
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("jpeg"));
    for (const auto& [path, size] :
         {std::pair{QStringLiteral(":/pictures/splash.jpg"), QSize(500, 235)},
          std::pair{QStringLiteral(":/pictures/about.jpg"), QSize(442, 303)}}) {
        QString error;
        const QImage ours = JpegImage::load(path, &error);
        ASSERT_FALSE(ours.isNull()) << error.toStdString();
        EXPECT_EQ(ours.size(), size) << path.toStdString();
        const QImage theirs = decodeWithQt(resource(path));
        ASSERT_EQ(theirs.size(), size);
        // Ours decodes from the resource path and Qt decodes from the same bytes. The tolerance of
        // 2 allows for rounding differences between two independent decoders.
        EXPECT_LE(largestDifference(ours, theirs), 2) << path.toStdString();
    }
}

// The gradient never clamps. Red rises 4 per column (0 to 252 over 64 columns), green rises 5 per
// row (0 to 235 over 48 rows), and blue falls from 255 to 255-126-47 = 82.
TEST(JpegImage, ColourAndGreyPicturesRoundTrip) {
    QImage colour(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
            colour.setPixel(x, y, qRgb(x * 4, y * 5, 255 - x * 2 - y));
    // The grey copy exercises a single-channel JPEG next to the three-channel one. Both go through
    // Qt's writer at quality 100 to keep the lossy error small.
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    for (const QImage& original : {colour, grey}) {
        const QByteArray bytes = encodeWithQt(original, 100);
        const QImage decoded = JpegImage::decode(bytes);
        ASSERT_EQ(decoded.size(), original.size());
        // Against Qt's decode of the same bytes the tolerance is 2. Against the original pixels it
        // is 12, which covers the loss from JPEG coding itself.
        EXPECT_LE(largestDifference(decoded, decodeWithQt(bytes)), 2);
        EXPECT_LE(largestDifference(decoded, original.convertToFormat(QImage::Format_RGBX8888)),
                  12);
        // Dark top-left, bright bottom-right: the rows are in order.
        EXPECT_LT(qGray(decoded.pixel(1, 1)) + 60, qGray(decoded.pixel(62, 46)));
    }
}

TEST(JpegImage, DamagedOrForeignDataGivesNoPictureAndAReason) {
    const QByteArray good = resource(QStringLiteral(":/pictures/splash.jpg"));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    // An 8x8 PNG written by Qt is well-formed data in a foreign format. Its pixel contents do not
    // matter.
    QImage(8, 8, QImage::Format_RGB32).save(&png, "PNG");

    QByteArray corruptHeader = good;
    corruptHeader[2] = '\x00'; // no longer a marker after SOI

    // Half the file and the first 300 bytes cut the stream at different depths; the others are a
    // broken marker, another format, plain text and nothing at all. Each case must give a null
    // image and a non-empty reason, so a partial picture or a silent failure both fail.
    const std::pair<const char*, QByteArray> cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"header only", good.left(300)},
        {"bad marker", corruptHeader},
        {"PNG", png.data()},
        {"text", QByteArray("select * from zm_cli")},
        {"empty", QByteArray()},
    };
    for (const auto& [name, bytes] : cases) {
        QString error;
        EXPECT_TRUE(JpegImage::decode(bytes, &error).isNull()) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
}

// The resource is copied to a real file in a temporary directory, removed when dir goes out of
// scope, so load is exercised on a disk path and not only through Qt's resource system.
TEST(JpegImage, FilesAreReadFromDisk) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(resource(QStringLiteral(":/pictures/about.jpg")));
    // Closing flushes the written bytes before load opens the same path.
    file.close();
    // The error pointer is left out here, which shows load accepts being called without one.
    EXPECT_EQ(JpegImage::load(path).size(), QSize(442, 303));

    QString error;
    EXPECT_TRUE(JpegImage::load(dir.filePath(QStringLiteral("missing.jpg")), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}
