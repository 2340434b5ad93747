/*
 * Picks a monospaced font by building candidates in a fixed order. First come the system's fixed
 * font and the Monospace and TypeWriter hints, then named families at the system font's point
 * size. It returns the first candidate both reported and measured as fixed pitch, else the first
 * merely measured so, else the system font.
 */
#include "platform/gui/fixedpitchfont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QList>

namespace {

// Both what Qt reports of the font it matched and the widths it lays out.
bool reportedAndMeasuredFixed(const QFont& font) {
    return QFontInfo(font).fixedPitch() && isFixedPitch(font);
}

QFont hinted(QFont::StyleHint hint) {
    QFont font;
    font.setStyleHint(hint);
    // Setting the family from defaultFamily() requests the hint's family instead of the
    // application's default family.
    font.setFamily(font.defaultFamily());
    font.setFixedPitch(true);
    return font;
}

} // namespace

bool isFixedPitch(const QFont& font) {
    const QFontMetricsF metrics(font);
    // Narrow, punctuation, blank, wide and digit characters are compared with 'W'; one width
    // differing beyond qFuzzyCompare's tolerance marks the font as proportional.
    const qreal width = metrics.horizontalAdvance(QLatin1Char('W'));
    for (const QChar c : QStringLiteral("i.^ mM0"))
        if (!qFuzzyCompare(metrics.horizontalAdvance(c), width))
            return false;
    return true;
}

QFont fixedPitchFont() {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QList<QFont> candidates = {system, hinted(QFont::Monospace), hinted(QFont::TypeWriter)};
    for (const char* family : {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono", "Cousine",
                               "Courier New", "Consolas", "Courier"}) {
        QFont font(QString::fromLatin1(family), system.pointSize());
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        candidates.append(font);
    }
    for (const QFont& font : std::as_const(candidates))
        if (reportedAndMeasuredFixed(font))
            return font;
    // Laid out in fixed pitch even if not reported so.
    for (const QFont& font : std::as_const(candidates))
        if (isFixedPitch(font))
            return font;
    return system;
}
