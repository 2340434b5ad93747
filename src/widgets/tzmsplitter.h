#pragma once

#include <QPointer>
#include <QWidget>

#include "widgets/tzmsplitterbutton.h"

// A splitter bar with a small button in its middle that hides the control on
// the bar's near side (collapse) and shows it again (expand). Dragging the
// bar resizes that control, in both states. Like the aligned controls it is
// modelled on, the bar sits between its neighbours in a box layout (or at
// fixed places in a parent without layout); its alignment says on which side
// the control it resizes and collapses lies.
//
// The button is a sibling named "sb" followed by the bar's name, found again
// by that name when it is clicked.
class TzmSplitter : public QWidget {
    Q_OBJECT
public:
    enum Align { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

    explicit TzmSplitter(QWidget* parent = nullptr);
    ~TzmSplitter() override;

    Align align() const { return m_align; }
    void setAlign(Align align);

    void setThickness(int pixels);

    // Dragging never makes the resized control smaller than this.
    int minSize() const { return m_minSize; }
    void setMinSize(int pixels) { m_minSize = pixels; }

    // Dragging never closes the neighbour by itself.
    bool autoSnap() const { return false; }

    TzmSplitterButton* button() const { return m_button; }
    bool isCollapsed() const { return m_collapsed; }
    QWidget* hiddenControl() const { return m_hidden; }

    // The control just beyond the bar on the side of its alignment: the first
    // visible, enabled sibling that contains that point; null if none.
    QWidget* findControl() const;

    void collapse();
    void expand();

    // The button's text for the present alignment and state; the button draws
    // it as an arrow pointing where the bar moves ("5" up, "6" down, "3" left,
    // "4" right) or a neutral mark ("n").
    QString wantedFace() const;
    void updateFace();
    // Sizes the button, updates its face and centres it on the bar.
    void placeButton();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void takeButton();
    void renameButton();
    bool vertical() const { return m_align == alTop || m_align == alBottom; }
    int dragRoom(const QWidget* control) const;
    void resizeControl(int size);

    Align m_align = alLeft;
    int m_thickness = 8;
    int m_minSize = 30;
    QPointer<TzmSplitterButton> m_button;
    bool m_collapsed = false;
    QPointer<QWidget> m_hidden;
    bool m_destroying = false;

    // Drag in progress: the control being resized, where and at what size it started.
    QPointer<QWidget> m_dragged;
    int m_pressAt = 0;
    int m_startSize = 0;
    int m_maxSize = 0;
};
