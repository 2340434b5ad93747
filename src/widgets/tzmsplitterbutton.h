#pragma once

#include <QToolButton>

// The flat button in the middle of a TzmSplitter. Its text is the face the
// splitter asks for, drawn as a triangle or a neutral mark rather than as a
// symbol font's glyph, so it looks the same on every platform.
class TzmSplitterButton : public QToolButton {
    Q_OBJECT
public:
    explicit TzmSplitterButton(QWidget* parent = nullptr);

    // Set when the splitter first brings it in front of its siblings.
    bool broughtToFront() const { return m_broughtToFront; }
    void setBroughtToFront(bool done) { m_broughtToFront = done; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onClicked();

    bool m_broughtToFront = false;
};
