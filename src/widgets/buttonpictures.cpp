/*
 * Draws the check mark as a thick, round-capped green stroke on a transparent 16-pixel square and
 * wraps it in an icon.
 */
#include "widgets/buttonpictures.h"

#include <QPainter>

QIcon ButtonPictures::checkMark() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 140, 0), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    return QIcon(pm);
}
