// The collapsible splitter: its button, collapse and expand by alignment,
// finding the neighbour, dragging, and its place in the main window.
#include "support/mainwindowfixture.h"
#include "support/qtprinters.h"
#include "widgets/tzmsplitter.h"
#include "widgets/tzmsplitterbutton.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Which half of the button's drawn face holds more ink: the wide base of a
// triangle. -1 top (or left), +1 bottom (or right), 0 balanced.
int heavierHalf(TzmSplitterButton* button, Qt::Orientation axis) {
    // The button is rendered to an image, and its top-left pixel is taken as the background
    // colour.
    const QImage face = button->grab().toImage();
    const QColor background = face.pixelColor(0, 0);
    long first = 0, second = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
            // A pixel's ink is its grey-level distance from the background, summed into one half
            // or the other. With an odd size, the middle row or column counts toward the second
            // half.
            const int ink = std::abs(qGray(face.pixel(x, y)) - qGray(background.rgb()));
            const bool before = axis == Qt::Vertical ? y < face.height() / 2 : x < face.width() / 2;
            (before ? first : second) += ink;
        }
    // Below 200 grey levels of ink in total the face counts as blank. Returning 99 then makes
    // every expectation of -1, 0 or 1 fail.
    if (first + second < 200) // nothing drawn
        return 99;
    const long diff = second - first;
    // A half wins only if it leads by more than an eighth of all ink. For example, first 400 and
    // second 600 give a total of 1000, a threshold of 125 and a difference of 200, so the result
    // is 1.
    return diff > (first + second) / 8 ? 1 : diff < -(first + second) / 8 ? -1 : 0;
}

void drag(QWidget* bar, QPoint from, QPoint to) {
    // Events go straight to the bar through synchronous sendEvent, using bar-local positions and
    // their global equivalents. The move reports no changing button but the left button held, and
    // the release reports none held.
    auto send = [bar](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(bar->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// A window with an editor-like area above the bar and a result area below,
// laid out top to bottom as the main window is.
class Splitter : public ::testing::Test {
protected:
    // With zero margins and spacing the bar sits exactly at y=120 under the fixed 120-pixel area,
    // and the stretch of 1 gives below the remaining height. setMinSize(100) sets the floor a drag
    // may shrink the area above to. Waiting for exposure means geometry and grabs reflect a real
    // layout.
    void SetUp() override {
        host.resize(300, 400);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        above = new QWidget(&host);
        above->setFixedHeight(120);
        bar = new TzmSplitter(&host);
        bar->setObjectName(QStringLiteral("zmSplitter1"));
        bar->setAlign(TzmSplitter::alTop);
        bar->setMinSize(100);
        below = new QWidget(&host);
        below->setMinimumHeight(50);
        layout->addWidget(above);
        layout->addWidget(bar);
        layout->addWidget(below, 1);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void settle() {
        // activate applies the layout at once, and processEvents delivers the queued moves and
        // resizes that collapsing, expanding or resizing cause.
        host.layout()->activate();
        QCoreApplication::processEvents();
    }
    QRect expectedButtonPlace() const {
        // The button is 12x11 and centred on the bar. A bar at (0,120,300,8) gives x = 150-6 = 144
        // and y = 124-5 = 119, so the button pokes one pixel above the bar.
        return QRect(bar->x() + bar->width() / 2 - 6, bar->y() + bar->height() / 2 - 5, 12, 11);
    }

    QWidget host;
    QWidget* above = nullptr;
    TzmSplitter* bar = nullptr;
    QWidget* below = nullptr;
};

} // namespace

TEST_F(Splitter, ButtonIsNamedAfterTheBarAndCentredOnIt) {
    // These are the defaults of a top-aligned bar: 8 pixels high, auto snap off, expanded, and a
    // vertical resize cursor.
    EXPECT_EQ(bar->height(), 8);
    EXPECT_FALSE(bar->autoSnap());
    EXPECT_FALSE(bar->isCollapsed());
    EXPECT_EQ(bar->cursor().shape(), Qt::SizeVerCursor);
    TzmSplitterButton* button = bar->button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), QStringLiteral("sbzmSplitter1"));
    EXPECT_EQ(button->parentWidget(), &host);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("5"));
    EXPECT_EQ(bar->geometry(), QRect(0, 120, 300, 8));
    EXPECT_EQ(button->geometry(), expectedButtonPlace());
    // Later siblings are drawn over earlier ones, so being host's last child keeps the button
    // visible and clickable over the bar.
    EXPECT_EQ(host.children().last(), button); // in front of the bar

    // Renaming the bar renames its button at once, keeping the "sb" prefix, and the button can
    // then be found under its new name.
    bar->setObjectName(QStringLiteral("outro"));
    EXPECT_EQ(button->objectName(), QStringLiteral("sboutro"));
    EXPECT_EQ(host.findChild<TzmSplitterButton*>(QStringLiteral("sboutro")), button);

    // The host grows: the bar is wider and the button follows its middle.
    host.resize(500, 400);
    settle();
    EXPECT_EQ(button->geometry(), expectedButtonPlace());
    // A 500-pixel-wide bar puts its middle at 250, and half the button's width is 6.
    EXPECT_EQ(button->x(), 250 - 6);
}

TEST_F(Splitter, ClickCollapsesTheAreaAboveAndClickAgainShowsIt) {
    TzmSplitterButton* button = bar->button();
    EXPECT_EQ(heavierHalf(button, Qt::Vertical), 1); // the up triangle's base is below

    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    EXPECT_TRUE(bar->isCollapsed());
    EXPECT_TRUE(above->isHidden());
    EXPECT_EQ(bar->hiddenControl(), above);
    EXPECT_EQ(button->text(), QStringLiteral("6"));
    EXPECT_EQ(heavierHalf(button, Qt::Vertical), -1);
    // The layout gives the hidden area's space to the others, so the bar moves to the top.
    // Expanding brings back the fixed 120 pixels.
    EXPECT_EQ(bar->y(), 0);
    EXPECT_EQ(button->geometry(), expectedButtonPlace());

    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    EXPECT_FALSE(bar->isCollapsed());
    EXPECT_FALSE(above->isHidden());
    EXPECT_EQ(bar->hiddenControl(), nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("5"));
    EXPECT_EQ(heavierHalf(button, Qt::Vertical), 1);
    EXPECT_EQ(bar->y(), 120);
    EXPECT_EQ(button->geometry(), expectedButtonPlace());
}

TEST_F(Splitter, DisabledOrHiddenNeighbourChangesNothing) {
    // The first round disables the neighbour and the second hides it; a click must collapse
    // nothing either way. The neighbour keeps whatever visibility the round gave it, hence
    // !disable. Both enabled and shown are restored each time, so every round starts with one
    // change only.
    for (const bool disable : {true, false}) {
        if (disable)
            above->setEnabled(false);
        else
            above->hide();
        settle();
        QTest::mouseClick(bar->button(), Qt::LeftButton);
        EXPECT_FALSE(bar->isCollapsed());
        EXPECT_EQ(bar->hiddenControl(), nullptr);
        EXPECT_EQ(bar->button()->text(), QStringLiteral("5"));
        EXPECT_EQ(above->isHidden(), !disable);
        above->setEnabled(true);
        above->show();
    }
}

TEST_F(Splitter, DraggingResizesTheAreaAboveWithinItsLimits) {
    // (150,4) is the middle of the 300x8 bar in its own coordinates, and the press point stays the
    // same after the bar moves. +40 gives 120+40; -500 stops at the minimum of 100; +1000 stops
    // where below keeps its 50, leaving 400-8-50 = 342.
    const QPoint middle(150, 4);
    drag(bar, middle, middle + QPoint(0, 40));
    settle();
    EXPECT_EQ(above->height(), 160);
    EXPECT_EQ(bar->y(), 160);
    drag(bar, middle, middle + QPoint(0, -500));
    settle();
    EXPECT_EQ(above->height(), 100); // the minimum size
    drag(bar, middle, middle + QPoint(0, 1000));
    settle();
    EXPECT_EQ(below->height(), 50); // the area below keeps its own minimum
    EXPECT_EQ(above->height(), 400 - 8 - 50);
}

TEST_F(Splitter, DraggingWorksWhileCollapsed) {
    // A second area above: collapsing hides the nearer one, dragging then
    // resizes the next.
    auto* top = new QWidget(&host);
    // The fixed 60-pixel area inserted at index 0 sits above the 120-pixel one. Collapsing hides
    // only the nearer one, leaving the bar at 60.
    top->setFixedHeight(60);
    static_cast<QVBoxLayout*>(host.layout())->insertWidget(0, top);
    top->show();
    settle();
    QTest::mouseClick(bar->button(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(above->isHidden());
    EXPECT_EQ(bar->y(), 60);
    drag(bar, QPoint(150, 4), QPoint(150, 4 + 70));
    settle();
    // Dragging by +70 while collapsed resizes the farther area to 60+70 = 130 without expanding.
    // Expanding then puts the 120-pixel area back beneath it, at 250.
    EXPECT_EQ(top->height(), 130);
    EXPECT_TRUE(bar->isCollapsed());
    QTest::mouseClick(bar->button(), Qt::LeftButton);
    settle();
    EXPECT_EQ(bar->y(), 130 + 120);

    // With nothing beyond the bar a drag does nothing.
    top->hide();
    QTest::mouseClick(bar->button(), Qt::LeftButton);
    settle();
    ASSERT_EQ(bar->y(), 0);
    drag(bar, QPoint(150, 4), QPoint(150, 100));
    settle();
    EXPECT_EQ(bar->y(), 0);
}

TEST_F(Splitter, FollowsItsParentAndGoesWithIt) {
    // The QPointer becomes null when the button is destroyed. Reparenting the bar moves the button
    // along with it, and deleting the bar destroys the button as well.
    QPointer<TzmSplitterButton> button = bar->button();
    QWidget other;
    bar->setParent(&other);
    EXPECT_EQ(button->parentWidget(), &other);
    delete bar;
    EXPECT_TRUE(button.isNull());
}

// Bars at fixed places in a parent without layout, one per alignment: the
// neighbour beyond the bar, the button's size and faces, and where the bar
// goes back to on expand.
TEST(SplitterAlignments, FacesSizesAndNeighbours) {
    struct Case {
        TzmSplitter::Align align;
        QRect bar;
        QRect neighbour;
        QSize button;
        const char* expanded;
        const char* collapsed;
        QPoint afterExpand;
    };
    // Top and bottom bars get 12x11 buttons and left and right bars 11x12. Each neighbour lies on
    // the side its alignment names, and each pair of texts swaps on collapse.
    const Case cases[] = {
        {TzmSplitter::alTop, {0, 50, 200, 8}, {0, 0, 200, 50}, {12, 11}, "5", "6", {0, 50}},
        {TzmSplitter::alBottom, {0, 142, 200, 8}, {0, 150, 200, 50}, {12, 11}, "6", "5", {0, 150}},
        {TzmSplitter::alLeft, {50, 0, 8, 200}, {0, 0, 50, 200}, {11, 12}, "3", "4", {50, 0}},
        {TzmSplitter::alRight, {142, 0, 8, 200}, {150, 0, 50, 200}, {11, 12}, "4", "3", {150, 0}},
        // A neighbour of no height is widened by a pixel to be found.
        {TzmSplitter::alTop, {0, 50, 200, 8}, {0, 50, 200, 0}, {12, 11}, "5", "6", {0, 50}},
        {TzmSplitter::alBottom, {0, 142, 200, 8}, {0, 150, 200, 0}, {12, 11}, "6", "5", {0, 150}},
    };
    for (const Case& c : cases) {
        QWidget host;
        host.resize(200, 200);
        auto* neighbour = new QWidget(&host);
        neighbour->setGeometry(c.neighbour);
        auto* bar = new TzmSplitter(&host);
        bar->setObjectName(QStringLiteral("s"));
        bar->setAlign(c.align);
        bar->setGeometry(c.bar);
        // With no layout in this host, the button is sized and placed explicitly.
        bar->placeButton();
        // The label carries the alignment's integer value and the neighbour's height, so the
        // zero-height rows can be told apart.
        const std::string name = "align " + std::to_string(int(c.align)) + " neighbour " +
                                 std::to_string(c.neighbour.height());
        EXPECT_EQ(bar->button()->size(), c.button) << name;
        EXPECT_EQ(bar->button()->text(), QLatin1String(c.expanded)) << name;
        EXPECT_EQ(bar->findControl(), neighbour) << name;
        bar->collapse();
        EXPECT_TRUE(neighbour->isHidden()) << name;
        EXPECT_EQ(bar->button()->text(), QLatin1String(c.collapsed)) << name;
        bar->move(bar->x() + 1, bar->y() + 1); // wherever it went meanwhile
        bar->expand();
        // A bar after its neighbour is put in front of it again along its axis.
        const QPoint back =
            c.align == TzmSplitter::alBottom  ? QPoint(c.bar.x() + 1, c.afterExpand.y())
            : c.align == TzmSplitter::alRight ? QPoint(c.afterExpand.x(), c.bar.y() + 1)
                                              : c.bar.topLeft() + QPoint(1, 1);
        // A bottom bar at (0,142), moved to (1,143), comes back to (1,150), the y in afterExpand.
        // A right bar gets the x from afterExpand instead. Top and left bars keep the moved
        // position, (1,51) and (51,1).
        EXPECT_EQ(bar->pos(), back) << name;
        EXPECT_FALSE(neighbour->isHidden()) << name;
        EXPECT_EQ(bar->button()->text(), QLatin1String(c.expanded)) << name;
    }
}

TEST(SplitterAlignments, UnalignedBarsShowTheNeutralMarkAndCollapseNothing) {
    QWidget host;
    host.resize(200, 200);
    auto* neighbour = new QWidget(&host);
    neighbour->setGeometry(0, 0, 200, 200);
    // The face must be balanced rather than blank, since 99 would fail the check against 0. Each
    // bar is deleted before the next so only one exists beside the neighbour.
    for (const auto align : {TzmSplitter::alNone, TzmSplitter::alClient}) {
        auto* bar = new TzmSplitter(&host);
        bar->setAlign(align);
        bar->setGeometry(10, 10, 40, 40);
        bar->placeButton();
        EXPECT_EQ(bar->button()->size(), QSize(12, 12));
        EXPECT_EQ(bar->button()->text(), QStringLiteral("n"));
        EXPECT_EQ(heavierHalf(bar->button(), Qt::Vertical), 0);
        bar->collapse();
        EXPECT_FALSE(bar->isCollapsed());
        EXPECT_FALSE(neighbour->isHidden());
        delete bar;
    }
}

namespace {
// The empty subclass gives these tests their own suite name on the shared main-window fixture.
class MainWindowSplitter : public MainWindowFixture {};
} // namespace

TEST_F(MainWindowSplitter, ButtonHidesAndShowsTheEditorArea) {
    startWith({});
    QWidget* panel3 = ui().Panel3;
    TzmSplitter* bar = ui().zmSplitter1;
    auto* button = main().findChild<TzmSplitterButton*>(QStringLiteral("sbzmSplitter1"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(bar->button(), button);
    // In the main window the bar starts at y=199, 8 high, and its button is found under the
    // bar-derived name.
    EXPECT_EQ(bar->y(), 199);
    EXPECT_EQ(bar->height(), 8);
    EXPECT_EQ(button->size(), QSize(12, 11));
    EXPECT_EQ(button->text(), QStringLiteral("5"));

    QTest::mouseClick(button, Qt::LeftButton);
    pump();
    EXPECT_TRUE(panel3->isHidden());
    EXPECT_EQ(bar->y(), 0);
    EXPECT_EQ(button->text(), QStringLiteral("6"));
    // The button's y is the bar's y plus half the bar's height (4) minus 5. At y=0 that puts the
    // button at -1, partly above the window's top edge.
    EXPECT_EQ(button->y(), bar->y() + 4 - 5);

    QTest::mouseClick(button, Qt::LeftButton);
    pump();
    EXPECT_FALSE(panel3->isHidden());
    EXPECT_EQ(bar->y(), 199);
    EXPECT_EQ(button->text(), QStringLiteral("5"));

    // Dragging never makes the editor area smaller than its design height.
    drag(bar, QPoint(100, 4), QPoint(100, -50));
    pump();
    EXPECT_EQ(panel3->height(), 199);
    drag(bar, QPoint(100, 4), QPoint(100, 34));
    pump();
    EXPECT_EQ(panel3->height(), 229);
    EXPECT_TRUE(dlg().asked().isEmpty());
}
