/*
 * Paints the frame, then each bevel not set to None as a one-pixel shaded rectangle, every drawn
 * bevel moving the next one pixel inward.
 */
#include "widgets/bevelpanel.h"

#include <QPainter>
#include <qdrawutil.h>

BevelPanel::BevelPanel(Bevel outer, Bevel inner, QWidget* parent)
    : QFrame(parent), m_outer(outer), m_inner(inner) {}

void BevelPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    QRect r = rect();
    for (Bevel b : {m_outer, m_inner}) {
        if (b == None)
            continue;
        qDrawShadeRect(&p, r, palette(), b == Lowered, 1);
        r.adjust(1, 1, -1, -1);
    }
}
