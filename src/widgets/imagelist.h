#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

// A list of same-sized pictures addressed by index, drawn from SVG files
// compiled into the program.
class QAbstractButton;

class ImageList {
public:
    // Loads ":/glyphs/<prefix>_NN.svg" for NN from 0 to count-1.
    ImageList(const QString& prefix, int count, int size = 16);

    int count() const { return int(m_images.size()); }
    const QPixmap& at(int index) const { return m_images.at(index); }

    // The main window's two lists.
    static const ImageList& main();  // ImageList, 17 entries
    static const ImageList& abrir(); // ImgAbrir, 1 entry
    static QPixmap windowIcon(int size);

private:
    QList<QPixmap> m_images;
};

// Puts entry of the main image list on a button (the picture swap) and
// records which picture is up in its "imageIndex" property.
void showGlyph(QAbstractButton& button, int entry);

// Renders an SVG resource to a transparent pixmap of the given size; an
// unreadable picture gives a transparent pixmap.
QPixmap renderSvg(const QString& resource, int size);
