#pragma once

#include <QFrame>

// A panel drawn with a lowered outer and a raised inner bevel; its children
// keep the positions they are given.
class BevelPanel : public QFrame {
    Q_OBJECT
public:
    enum Bevel { None, Raised, Lowered };
    BevelPanel(Bevel outer, Bevel inner, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel m_outer;
    Bevel m_inner;
};
