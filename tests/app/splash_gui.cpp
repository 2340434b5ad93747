// The splash window: its parts at their places, the version line, the
// artwork (or its absence when damaged) and the web link.
#include "app/tfrmespera.h"
#include "support/browserrecorder.h"
#include "support/qtprinters.h"
#include "widgets/clickablelabel.h"

#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh fixture, so m_browser starts empty; the link test expects exactly one
// entry in its opened list after one click on the link.
class Splash : public ::testing::Test {
protected:
    // The test reads the WindowText role of the label's palette to tell the link's hover colour
    // from the normal black text.
    QColor textColour(QLabel* label) { return label->palette().color(QPalette::WindowText); }

    BrowserRecorder m_browser;
};

} // namespace

TEST_F(Splash, PartsAtTheirPlacesWithTheirTexts) {
    TfrmEspera splash;
    EXPECT_EQ(splash.objectName(), QStringLiteral("frmEspera"));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.size(), QSize(502, 235));

    EXPECT_FALSE(splash.picture->isHidden());
    EXPECT_EQ(splash.picture->geometry(), QRect(0, 0, 500, 235));
    EXPECT_EQ(splash.picture->pixmap().size(), QSize(500, 235));
    // Qt paints sibling widgets in child order, later ones on top, so the picture must be child 0
    // to lie under every label.
    EXPECT_EQ(splash.children().indexOf(splash.picture), 0); // behind the labels

    EXPECT_EQ(splash.fcTitulo->pos(), QPoint(180, 105));
    EXPECT_EQ(splash.fcTitulo->text(), QStringLiteral("Qelvo"));
    EXPECT_EQ(splash.fcTitulo->font().pixelSize(), 19);
    EXPECT_EQ(splash.fcVersao->pos(), QPoint(180, 145));
    EXPECT_EQ(splash.fcVersao->text(), QStringLiteral("4.1c r03"));
    EXPECT_EQ(splash.fcLabel->geometry(), QRect(180, 187, 210, 42));
    // The notice is one label whose text has three lines. The third ends with a blank so the link
    // can follow it on the same line.
    const QStringList notice = splash.fcLabel->text().split(QLatin1Char('\n'));
    ASSERT_EQ(notice.size(), 3);
    EXPECT_TRUE(notice[0].contains(QStringLiteral("©")));
    EXPECT_TRUE(notice[1].contains(QStringLiteral("Zelmar")));
    EXPECT_EQ(notice[2], QStringLiteral("Visite-nos em "));
    // The link starts where the third notice line ends, but never left of x 245. If "Visite-nos em
    // " measures 80 px, visit is 260 and the link goes to (260, 215). If it measures 50 px, visit
    // is 230 and 245 wins.
    const int visit = 180 + splash.fcLabel->fontMetrics().horizontalAdvance(notice[2]);
    EXPECT_EQ(splash.link->pos(), QPoint(std::max(245, visit), 215));
    EXPECT_EQ(splash.link->text(), Maker::webAddress());
    EXPECT_TRUE(splash.link->font().underline());
    EXPECT_EQ(splash.link->cursor().shape(), Qt::PointingHandCursor);
    // The cast gives the braced list a single element type, QLabel*. Streaming the objectName
    // makes a failure say which label is wrong.
    for (QLabel* label :
         {splash.fcTitulo, splash.fcVersao, splash.fcLabel, static_cast<QLabel*>(splash.link)})
        EXPECT_EQ(textColour(label), QColor(Qt::black)) << label->objectName().toStdString();
}

// The default locale is set to pt_BR, whose decimal separator is a comma, only while the splash is
// built. It is restored before the check, so the default is back even if the check fails.
TEST_F(Splash, CommaDecimalSeparatorStillShowsFourPointOne) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TfrmEspera splash(nullptr, makeIdentity());
    QLocale::setDefault(saved);
    EXPECT_EQ(splash.fcVersao->text(), QStringLiteral("4.1c r03"));
}

TEST_F(Splash, AmpersandInTheCodeIsShownAndZeroBuildGivesNoSuffix) {
    Identity id = makeIdentity();
    id.SystemCode = QStringLiteral("Q&elvo");
    id.BuildNumber = QStringLiteral("4.1.0.0");
    TfrmEspera splash(nullptr, id);
    EXPECT_EQ(splash.fcTitulo->text(), QStringLiteral("Q&elvo"));
    EXPECT_EQ(splash.fcVersao->text(), QStringLiteral("4.1c "));
}

// The window must be shown and exposed before hover and click events are sent. The click must open
// the address and leave the splash visible.
TEST_F(Splash, LinkTurnsBlueUnderTheMouseAndOpensTheAddress) {
    TfrmEspera splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    // The local, scene and global positions are all (2, 2), a point inside the label.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(splash.link, &enter);
    EXPECT_EQ(textColour(splash.link), QColor(0, 0, 255));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(splash.link, &leave);
    EXPECT_EQ(textColour(splash.link), QColor(Qt::black));

    QTest::mouseClick(splash.link, Qt::LeftButton);
    ASSERT_EQ(m_browser.opened.size(), 1);
    EXPECT_EQ(m_browser.opened[0].host(), Maker::webAddress());
    EXPECT_TRUE(splash.isVisible());
}

// The first 4000 bytes of the real artwork make a cut-off JPEG in a temporary directory. The loop
// tries that file and a path that does not exist.
TEST_F(Splash, DamagedArtworkShowsTheWindowWithoutIt) {
    QFile good(TfrmEspera::picturePath());
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("splash.jpg"));
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(good.readAll().left(4000));
    out.close();

    for (const QString& path : {damaged, dir.filePath(QStringLiteral("missing.jpg"))}) {
        // Each pass builds a new splash with its artwork path given as the third argument. The
        // version line must still be filled and the window must still be shown.
        TfrmEspera splash(nullptr, identity(), path);
        EXPECT_TRUE(splash.picture->pixmap().isNull());
        EXPECT_EQ(splash.fcVersao->text(), QStringLiteral("4.1c r03"));
        splash.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&splash));
    }
}

// The artwork is painted behind the labels: the grabbed window shows both.
TEST_F(Splash, PaintsTheArtworkUnderTheText) {
    TfrmEspera splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    const QImage shot = splash.grab().toImage();
    // The picture sits at (0, 0) at its own size (checked in the first test), so a window pixel
    // and the same pixmap pixel should match.
    const QImage art = splash.picture->pixmap().toImage();
    // The banner at the top comes from the artwork.
    EXPECT_EQ(shot.pixelColor(250, 10), art.pixelColor(250, 10));
    // Dark text where the version line stands, on the light part of the artwork.
    int dark = 0;
    // Pixels under the version label with a grey level below 80 of 255 are counted. More than 20
    // means the text was drawn over the artwork, not hidden under it.
    const QRect line = splash.fcVersao->geometry();
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left(); x <= line.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 80;
    EXPECT_GT(dark, 20);
}
