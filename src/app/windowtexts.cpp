/*
 * Makes fonts with a pixel height and a sans-serif style hint, so a system without the named
 * family picks a similar face; recolours a label through its palette.
 */
#include "app/windowtexts.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

QFont designSansSerif(int pixelHeight, bool underline) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setUnderline(underline);
    return font;
}

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}
