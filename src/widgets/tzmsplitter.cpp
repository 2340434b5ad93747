/*
 * A bar that resizes and collapses the sibling control lying just beyond its aligned edge, found
 * anew on each press or collapse by probing one pixel past that edge. Dragging resizes the control
 * through fixed sizes when the parent has a layout, and otherwise moves control and bar directly.
 * A companion sibling button named "sb" plus the bar's name is kept centred on the bar, follows
 * its parent and visibility, and shows a face for the side and collapsed state.
 */
#include "widgets/tzmsplitter.h"

#include "widgets/tzmsplitterbutton.h"

#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Bounds test with the zero-size widening: a control of no width or height
// still catches the point just beyond the bar.
bool catches(const QWidget* w, const QPoint& point, bool widenBefore) {
    // A zero-width control at x 10 covers x 9 when widened before and x 10 otherwise; heights are
    // widened the same way.
    int left = w->x(), top = w->y();
    int right = left + w->width(), bottom = top + w->height();
    if (w->width() == 0)
        (widenBefore ? left : right) += widenBefore ? -1 : 1;
    if (w->height() == 0)
        (widenBefore ? top : bottom) += widenBefore ? -1 : 1;
    return point.x() >= left && point.x() < right && point.y() >= top && point.y() < bottom;
}

} // namespace

TzmSplitter::TzmSplitter(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAlign(alLeft);
    // The name is still empty here, so the button found or made is named "sb"; objectNameChanged
    // keeps it in step afterwards.
    takeButton();
    connect(this, &QObject::objectNameChanged, this, &TzmSplitter::renameButton);
}

TzmSplitter::~TzmSplitter() {
    // The flag stops placeButton and the ParentChange handling from touching the button while the
    // bar is torn down.
    m_destroying = true;
    // A button left behind would have nothing to collapse.
    delete m_button.data();
}

void TzmSplitter::takeButton() {
    const QString name = QStringLiteral("sb") + objectName();
    QWidget* owner = parentWidget();
    if (owner) {
        const auto others = owner->findChildren<TzmSplitter*>(Qt::FindDirectChildrenOnly);
        // An existing sibling button of the right name is reused unless another bar on the same
        // parent already holds it.
        for (auto* candidate :
             owner->findChildren<TzmSplitterButton*>(name, Qt::FindDirectChildrenOnly)) {
            const bool taken = std::any_of(others.begin(), others.end(), [&](TzmSplitter* s) {
                return s != this && s->button() == candidate;
            });
            if (!taken) {
                m_button = candidate;
                return;
            }
        }
    }
    // Otherwise a new one is made under the same parent, which may be null.
    m_button = new TzmSplitterButton(owner);
    m_button->setObjectName(name);
}

void TzmSplitter::renameButton() {
    if (m_button)
        m_button->setObjectName(QStringLiteral("sb") + objectName());
}

void TzmSplitter::setAlign(Align align) {
    m_align = align;
    // Limits are reset first, so a bar turned from vertical to horizontal does not keep its old
    // fixed height.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (vertical()) {
        setFixedHeight(m_thickness);
        setCursor(Qt::SizeVerCursor);
    } else if (m_align == alLeft || m_align == alRight) {
        setFixedWidth(m_thickness);
        setCursor(Qt::SizeHorCursor);
    } else {
        unsetCursor();
    }
    updateFace();
    update();
}

void TzmSplitter::setThickness(int pixels) {
    m_thickness = pixels;
    setAlign(m_align);
}

QWidget* TzmSplitter::findControl() const {
    QWidget* owner = parentWidget();
    if (!owner)
        return nullptr;
    // The probe lies one pixel past the bar's edge toward the control: a right-aligned bar at x
    // 100 and 5 wide probes x 105.
    QPoint point = pos();
    switch (m_align) {
    case alTop: point.ry() -= 1; break;
    case alBottom: point.ry() += height(); break;
    case alLeft: point.rx() -= 1; break;
    case alRight: point.rx() += width(); break;
    default: return nullptr;
    }
    const bool widenBefore = m_align == alTop || m_align == alLeft;
    // The first visible, enabled child in child order that catches the point wins; the bar and its
    // button are skipped.
    for (QObject* child : owner->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || w == this || w == m_button.data())
            continue;
        if (!w->isHidden() && w->isEnabledTo(owner) && catches(w, point, widenBefore))
            return w;
    }
    return nullptr;
}

void TzmSplitter::collapse() {
    m_hidden = findControl();
    // With no control found, nothing is hidden and the collapsed state stays as it was.
    if (!m_hidden)
        return;
    m_hidden->hide();
    updateFace();
    m_collapsed = true;
}

void TzmSplitter::expand() {
    if (!m_hidden)
        return;
    QWidget* control = m_hidden;
    control->show();
    // Put the bar in front of the control again.
    if (m_align == alRight)
        move(control->x(), y());
    else if (m_align == alBottom)
        move(x(), control->y());
    m_hidden = nullptr;
    updateFace();
    m_collapsed = false;
}

QString TzmSplitter::wantedFace() const {
    // Collapsed here means a control is held hidden, not m_collapsed, which collapse and expand
    // set only after updating the face.
    const bool collapsed = !m_hidden.isNull();
    switch (m_align) {
    case alTop: return QLatin1String(collapsed ? "6" : "5");
    case alBottom: return QLatin1String(collapsed ? "5" : "6");
    case alLeft: return QLatin1String(collapsed ? "4" : "3");
    case alRight: return QLatin1String(collapsed ? "3" : "4");
    case alCustom: return m_button ? m_button->text() : QString();
    default: return QStringLiteral("n");
    }
}

void TzmSplitter::updateFace() {
    if (!m_button)
        return;
    const QString face = wantedFace();
    if (m_button->text() != face)
        m_button->setText(face);
}

void TzmSplitter::placeButton() {
    if (m_destroying || !m_button)
        return;
    switch (m_align) {
    case alLeft:
    case alRight: m_button->resize(11, 12); break;
    case alTop:
    case alBottom: m_button->resize(12, 11); break;
    case alNone:
    case alClient: m_button->resize(12, 12); break;
    case alCustom: break;
    }
    updateFace();
    // The button is centred on the bar: a bar at (100, 0), 5 by 200, with an 11 by 12 button puts
    // it at (97, 94).
    m_button->move(x() + width() / 2 - m_button->width() / 2,
                   y() + height() / 2 - m_button->height() / 2);
    // It is raised once per parent; a parent change clears the flag so it comes in front of the
    // new siblings.
    if (!m_button->broughtToFront()) {
        m_button->raise();
        m_button->setBroughtToFront(true);
    }
}

bool TzmSplitter::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        if (!m_destroying && m_button) {
            m_button->setParent(parentWidget());
            m_button->setBroughtToFront(false);
            // The moved button shows only when there is a parent and the bar itself is not hidden.
            m_button->setVisible(parentWidget() && !isHidden());
            placeButton();
        }
        break;
    case QEvent::ShowToParent:
        if (m_button)
            m_button->show();
        break;
    case QEvent::HideToParent:
        if (m_button)
            m_button->hide();
        break;
    default: break;
    }
    return QWidget::event(event);
}

void TzmSplitter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    placeButton();
}

void TzmSplitter::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placeButton();
}

void TzmSplitter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButton();
}

// --- Dragging -----------------------------------------------------------------

int TzmSplitter::dragRoom(const QWidget* control) const {
    const QWidget* owner = parentWidget();
    if (!owner)
        return 0;
    if (QLayout* layout = owner->layout()) {
        // What the other items of the layout can still give up.
        const QSize least = layout->minimumSize();
        // Room under a layout is the owner's extent less what the layout needs with the control at
        // its current size: owner 500 wide, layout minimum 300, control minimum 50 and width 120
        // give 500 - 370 = 130.
        const int used = vertical() ? least.height() - control->minimumHeight() + control->height()
                                    : least.width() - control->minimumWidth() + control->width();
        return std::max(0, (vertical() ? owner->height() : owner->width()) - used);
    }
    // Without a layout the room is the distance from the bar to the owner's edge on the side the
    // control grows toward.
    switch (m_align) {
    case alTop: return std::max(0, owner->height() - (y() + height()));
    case alBottom: return std::max(0, y());
    case alLeft: return std::max(0, owner->width() - (x() + width()));
    case alRight: return std::max(0, x());
    default: return 0;
    }
}

void TzmSplitter::resizeControl(int size) {
    QWidget* c = m_dragged;
    if (parentWidget() && parentWidget()->layout()) {
        // Under a layout only the size is fixed; the layout places the control and the bar.
        if (vertical())
            c->setFixedHeight(size);
        else
            c->setFixedWidth(size);
        return;
    }
    switch (m_align) {
    case alTop:
        c->resize(c->width(), size);
        move(x(), c->y() + size);
        break;
    case alBottom:
        // For bottom and right bars the control's far edge stays put and the bar moves to its new
        // near edge.
        c->setGeometry(c->x(), c->y() + c->height() - size, c->width(), size);
        move(x(), c->y() - height());
        break;
    case alLeft:
        c->resize(size, c->height());
        move(c->x() + size, y());
        break;
    case alRight:
        c->setGeometry(c->x() + c->width() - size, c->y(), size, c->height());
        move(c->x() - width(), y());
        break;
    default: break;
    }
}

void TzmSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragged = findControl();
    // With no control the press is swallowed, and since m_dragged stays null, moves fall through
    // to QWidget.
    if (!m_dragged)
        return;
    const QPointF at = event->globalPosition();
    m_pressAt = int(vertical() ? at.y() : at.x());
    m_startSize = vertical() ? m_dragged->height() : m_dragged->width();
    // The upper limit is fixed at press time from the room measured then.
    m_maxSize = m_startSize + dragRoom(m_dragged);
}

void TzmSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragged)
        return QWidget::mouseMoveEvent(event);
    const QPointF at = event->globalPosition();
    const int delta = int(vertical() ? at.y() : at.x()) - m_pressAt;
    const bool grows = m_align == alTop || m_align == alLeft;
    // Top and left controls grow as the mouse moves down or right, the others shrink: a right
    // bar's control of 200 dragged 30 pixels right asks for 170.
    const int wanted = m_startSize + (grows ? delta : -delta);
    // A control already smaller than m_minSize may stay that small, and the upper bound never
    // drops below the lower.
    const int lowest = std::min(m_minSize, m_startSize);
    resizeControl(std::clamp(wanted, lowest, std::max(lowest, m_maxSize)));
}

void TzmSplitter::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragged = nullptr;
    QWidget::mouseReleaseEvent(event);
}
