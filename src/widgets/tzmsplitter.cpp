#include "widgets/tzmsplitter.h"

#include <QMouseEvent>

TzmSplitter::TzmSplitter(QWidget* parent) : QWidget(parent) {
    setFixedHeight(8);
    setCursor(Qt::SizeVerCursor);
}

void TzmSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_resized && m_resized->isVisible()) {
        m_pressY = int(event->globalPosition().y());
        m_startHeight = m_resized->height();
    }
}

void TzmSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressY < 0 || !m_resized)
        return;
    const int wanted = m_startHeight + int(event->globalPosition().y()) - m_pressY;
    // Leave the areas below at least a little room.
    const int limit = parentWidget() ? parentWidget()->height() - 60 : wanted;
    m_resized->setFixedHeight(std::max(m_minimum, std::min(wanted, limit)));
}

void TzmSplitter::mouseReleaseEvent(QMouseEvent*) { m_pressY = -1; }
