/*
 * Implements the flat button in a splitter bar: a click finds its splitter by name among the
 * button's siblings and toggles it between collapsed and expanded, and painting turns the text the
 * splitter set into a small filled shape. The splitter only writes the text and the button only
 * reads it back when painting, so any face other than the five known ones is drawn as plain text.
 */
#include "widgets/tzmsplitterbutton.h"

#include "widgets/tzmsplitter.h"

#include <QPainter>
#include <QPolygonF>
#include <QStyleOptionToolButton>
#include <QStylePainter>

TzmSplitterButton::TzmSplitterButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    // With no focus policy a click on the bar leaves keyboard focus on the control the user was
    // working in.
    setFocusPolicy(Qt::NoFocus);
    // Neutral face until the splitter asks for another.
    setText(QStringLiteral("n"));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(this, &QToolButton::clicked, this, &TzmSplitterButton::onClicked);
}

// The splitter is the sibling whose name is this button's name without "sb".
void TzmSplitterButton::onClicked() {
    QWidget* owner = parentWidget();
    // The first two characters are dropped as the "sb" prefix, so a name shorter than that cannot
    // lead to a splitter.
    if (!owner || objectName().size() < 2)
        return;
    auto* splitter =
        owner->findChild<TzmSplitter*>(objectName().mid(2), Qt::FindDirectChildrenOnly);
    if (!splitter)
        return;
    if (splitter->isCollapsed())
        splitter->expand();
    else
        splitter->collapse();
}

void TzmSplitterButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Text and icon are cleared so the style draws only the frame and hover background; the face
    // is drawn by hand below.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    const QColor ink =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // For a 16 by 16 button c is (8, 8), and the up triangle runs from (4, 10.5) to (12, 10.5)
    // with its tip at (8, 5.5).
    const QPointF c(width() / 2.0, height() / 2.0);
    const qreal a = 4;   // half the base of a triangle
    const qreal b = 2.5; // half its height
    const QString face = text();
    QPolygonF shape;
    if (face == QLatin1String("5")) // up
        shape << QPointF(c.x() - a, c.y() + b) << QPointF(c.x() + a, c.y() + b)
              << QPointF(c.x(), c.y() - b);
    else if (face == QLatin1String("6")) // down
        shape << QPointF(c.x() - a, c.y() - b) << QPointF(c.x() + a, c.y() - b)
              << QPointF(c.x(), c.y() + b);
    else if (face == QLatin1String("3")) // left
        shape << QPointF(c.x() + b, c.y() - a) << QPointF(c.x() + b, c.y() + a)
              << QPointF(c.x() - b, c.y());
    else if (face == QLatin1String("4")) // right
        shape << QPointF(c.x() - b, c.y() - a) << QPointF(c.x() - b, c.y() + a)
              << QPointF(c.x() + b, c.y());
    if (!shape.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawPolygon(shape);
    } else if (face == QLatin1String("n")) {
        // The neutral face is a 4 by 4 square centred on c.
        painter.drawRect(QRectF(c.x() - 2, c.y() - 2, 4, 4));
    } else {
        // The pen was turned off for the filled shapes and must be set again, or the text would
        // not be drawn.
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, face);
    }
}
