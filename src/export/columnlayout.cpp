/*
 * Works out the default look of a result grid for the on-screen grid and for exporters alike:
 * pixel widths from font metrics, fixed colours, and a font description for writers.
 * defaultGridLayout puts these together, one column per query field in field order.
 */
#include "export/columnlayout.h"

#include "engine/field.h"
#include "engine/query.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>

namespace {
constexpr int widestColumnChars = 64;
constexpr int cellMargin = 8;
} // namespace

int defaultColumnWidth(const Field& field, const QFontMetrics& metrics) {
    // Worked example: a DisplayWidth of 100 is capped at 64, and an average character width of 7
    // px gives 448. A 120 px title loses to that, so the width is 448 + 8 = 456.
    const int chars = std::min(field.DisplayWidth(), widestColumnChars);
    return std::max(metrics.horizontalAdvance(field.DisplayLabel()),
                    chars * metrics.averageCharWidth()) +
           cellMargin;
}

GridColors defaultGridColors() {
    return {QColor(0x00, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF), QColor(0xEF, 0xEF, 0xEF)};
}

ExportFont exportFont(const QFont& font, const QColor& color) {
    int points = font.pointSize();
    // pointSize() is -1 for a font set in pixels, so the size is taken from the font as it
    // resolves instead.
    if (points <= 0)
        points = QFontInfo(font).pointSize();
    return {font.family(), points,           color,           font.bold(),
            font.italic(), font.underline(), font.strikeOut()};
}

GridExportLayout defaultGridLayout(const Query& query, const QFont& font) {
    GridExportLayout layout;
    const GridColors colors = defaultGridColors();
    layout.look.font = exportFont(font, colors.text);
    // The title row uses the cells' font; only its background differs.
    layout.look.titleFont = layout.look.font;
    layout.look.color = colors.base;
    layout.look.titleColor = colors.titleBar;
    const QFontMetrics metrics(font);
    for (int i = 0; i < query.FieldCount(); ++i) {
        const Field* f = query.Fields(i);
        layout.columns.append({i, f->DisplayLabel(), f->DataType(), f->Alignment(),
                               f->DisplayWidth(), defaultColumnWidth(*f, metrics)});
    }
    return layout;
}
