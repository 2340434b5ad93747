// The main window comes back as the user left it, and at the design's place
// the first time or when the remembered place is on no screen.
#include "platform/gui/windowmemory.h"
#include "support/mainwindowfixture.h"
#include "support/qtprinters.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

namespace {

class WindowPlacementGui : public MainWindowFixture {
protected:
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // The design size is the outer one, frame included.
    void expectDesign() {
        EXPECT_EQ(main().frameGeometry().size(), QSize(639, 447));
        const QPoint off = main().frameGeometry().center() - available().center();
        EXPECT_LE(off.manhattanLength(), 4) << off.x() << ", " << off.y();
        EXPECT_FALSE(main().isMaximized());
        EXPECT_EQ(ui().Panel3->height(), 199);
    }
};

} // namespace

TEST_F(WindowPlacementGui, TheFirstStartOpensAtTheDesignSizeCentred) {
    startWith({});
    expectDesign();
    // A long summary of the last execution is cut, not a wider window.
    auto* summary = main().findChild<QLabel*>(QStringLiteral("pnResultado"));
    ASSERT_NE(summary, nullptr);
    summary->setText(QStringLiteral("Falhou após 0,001 s: 3 comandos, o terceiro com erro"));
    pump();
    expectDesign();
}

TEST_F(WindowPlacementGui, SizePlaceAndTheEditorsHeightComeBack) {
    startWith({});
    const QRect left(available().left() + 20, available().top() + 30, 700, 520);
    main().setGeometry(left);
    main().setEditorPanelHeight(260);
    pump();
    restart();
    EXPECT_EQ(main().geometry(), left);
    EXPECT_EQ(ui().Panel3->height(), 260);
    EXPECT_FALSE(main().isMaximized());
}

TEST_F(WindowPlacementGui, AMaximisedWindowComesBackMaximisedWithItsNormalPlaceKept) {
    startWith({});
    const QRect normal(available().left() + 40, available().top() + 40, 720, 500);
    main().setGeometry(normal);
    pump();
    main().showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main().isMaximized(); }));
    restart();
    EXPECT_TRUE(main().isMaximized());
    EXPECT_EQ(main().normalGeometry(), normal);
}

TEST_F(WindowPlacementGui, APlaceOnNoScreenFallsBackToTheDesign) {
    for (const QRect& gone : {QRect(available().right() + 400, 100, 800, 600),
                              QRect(100, available().top() - 900, 800, 600),
                              QRect(available().left() - 795, 100, 800, 600)}) {
        WindowMemory::setValue(QStringLiteral("JanelaPrincipal/area"), gone);
        WindowMemory::setValue(QStringLiteral("JanelaPrincipal/alturaEditores"), 300);
        restart();
        SCOPED_TRACE(gone.x());
        expectDesign();
    }
}
