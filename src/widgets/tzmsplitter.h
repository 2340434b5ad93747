#pragma once

#include <QWidget>

// The bar between the editor area and the result area: dragging it changes
// the height of the control above it, within that control's minimum height.
class TzmSplitter : public QWidget {
    Q_OBJECT
public:
    explicit TzmSplitter(QWidget* parent = nullptr);

    // The control whose height the bar changes (the one above it).
    void setResized(QWidget* control, int minimumHeight) {
        m_resized = control;
        m_minimum = minimumHeight;
    }
    QWidget* resized() const { return m_resized; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_resized = nullptr;
    int m_minimum = 0;
    int m_pressY = -1;
    int m_startHeight = 0;
};
