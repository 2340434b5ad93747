#pragma once

#include "export/gridformat.h"

#include <QColor>
#include <QFont>

class Field;
class QFontMetrics;
class Query;

// A grid column's width in pixels for a freshly opened result: its title or
// its field's display width (at most 64 characters), whichever is wider.
// The grid and the headless exporter both size their columns with it.
int defaultColumnWidth(const Field& field, const QFontMetrics& metrics);

// The colours a grid is drawn with, as the writers put them in a file.
struct GridColors {
    QColor text;
    QColor base;     // the cells' background
    QColor titleBar; // the column titles' background
};

// The colours of the program's grid in its default style, for a layout made
// without a window.
GridColors defaultGridColors();

// A writer's font as a font of the screen is.
ExportFont exportFont(const QFont& font, const QColor& color);

// The layout the program's grid has for a freshly opened result of query:
// every field in query order, in font, with the default colours.
GridExportLayout defaultGridLayout(const Query& query, const QFont& font);
