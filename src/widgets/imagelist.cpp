/*
 * Renders SVG resources into pixmaps; each shared list is a function-local static, built on first
 * use and kept for the program's life, and showGlyph takes its pictures from the main one.
 */
#include "widgets/imagelist.h"

#include <QAbstractButton>

#include <QPainter>
#include <QSvgRenderer>

QPixmap renderSvg(const QString& resource, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    return pixmap;
}

ImageList::ImageList(const QString& prefix, int count, int size) {
    // Indexes are padded to two digits: prefix imagelist and i 7 give ":/glyphs/imagelist_07.svg".
    for (int i = 0; i < count; ++i)
        m_images.append(renderSvg(
            QStringLiteral(":/glyphs/%1_%2.svg").arg(prefix).arg(i, 2, 10, QLatin1Char('0')),
            size));
}

// Both shared lists use the default 16-pixel size.
const ImageList& ImageList::main() {
    static const ImageList list(QStringLiteral("imagelist"), 17);
    return list;
}

const ImageList& ImageList::abrir() {
    static const ImageList list(QStringLiteral("imgabrir"), 1);
    return list;
}

QPixmap ImageList::windowIcon(int size) {
    return renderSvg(QStringLiteral(":/glyphs/vantelo.svg"), size);
}

void showGlyph(QAbstractButton& button, int entry) {
    button.setIcon(QIcon(ImageList::main().at(entry)));
    button.setProperty("imageIndex", entry); // which picture is up, for whoever asks
    button.update();
}
