// The About box: its parts, the version and system lines, the links, and how
// the help command creates, shows and destroys it.
#include "app/tfrmsobre.h"
#include "app/windowrefs.h"
#include "support/browserrecorder.h"
#include "support/mainwindowfixture.h"
#include "support/qtprinters.h"
#include "widgets/clickablelabel.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Each test gets a browser recorder; as the tests read it, its opened list holds the addresses the
// program asked the browser to open.
class About : public ::testing::Test {
protected:
    // Read from WindowText, the palette role the link labels change on hover.
    static QColor textColour(QLabel* label) { return label->palette().color(QPalette::WindowText); }
    static void hover(QLabel* label, bool in) {
        if (in) {
            // Local, scene and global positions are all (2, 2), a point inside the label; sending
            // the event directly needs no real mouse or shown window.
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QCoreApplication::sendEvent(label, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(label, &leave);
        }
    }

    BrowserRecorder m_browser;
};

} // namespace

TEST_F(About, PartsAtTheirPlacesWithTheirTexts) {
    TfrmSobre about;
    EXPECT_EQ(about.objectName(), QStringLiteral("frmSobre"));
    EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
    // The box is 441 by 303 while the picture's label is 449 by 305, so the picture overhangs by 8
    // pixels on the right and 2 at the bottom and is clipped there.
    EXPECT_EQ(about.size(), QSize(441, 303));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Sobre o Vantelo"));

    EXPECT_EQ(about.fcImager1->geometry(), QRect(0, 0, 449, 305));
    EXPECT_EQ(about.fcImager1->pixmap().size(), QSize(442, 303));
    // Index 0 among the children means it was created first, so later siblings paint over it.
    EXPECT_EQ(about.children().indexOf(about.fcImager1), 0); // behind the labels

    struct Expect {
        QLabel* label;
        QPoint at;
        QString text;
    };
    // The link starts at x 121 unless its label is wider: a 110-pixel label gives 15 + 110 = 125
    // and the link moves to 125; a 100-pixel one leaves it at 121.
    const Expect expected[] = {
        {about.ProductName, {15, 150}, QStringLiteral("Produzido por ") + Maker::companyName()},
        {about.Version, {15, 165}, QStringLiteral("Versão: 4.1c r03 ")},
        {about.lbSistema, {15, 192}, QStringLiteral("O \"Vantelo\"")},
        {about.Comments, {15, 206}, QStringLiteral("é um sistema para Automação Comercial")},
        {about.Label1, {15, 233}, QStringLiteral("Visite a nossa página: ")},
        {about.link,
         {std::max(121, 15 + about.Label1->fontMetrics().horizontalAdvance(about.Label1->text())),
          233},
         Maker::webAddress()},
        {about.Label2,
         {15, 267},
         QStringLiteral("Clique         para sair ou pressione a tecla Esc.")},
        {about.fcLabel1, {48, 267}, QStringLiteral("aqui")},
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(e.label->pos(), e.at) << e.label->objectName().toStdString();
        EXPECT_EQ(e.label->text(), e.text) << e.label->objectName().toStdString();
    }
    // Both clickable labels share the link look: underlined, a pointing hand, black text at rest.
    for (QLabel* l : {static_cast<QLabel*>(about.link), static_cast<QLabel*>(about.fcLabel1)}) {
        EXPECT_TRUE(l->font().underline());
        EXPECT_EQ(l->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(textColour(l), QColor(Qt::black));
    }
    EXPECT_TRUE(about.Comments->wordWrap());
    EXPECT_TRUE(about.Label2->wordWrap());
}

// With the fonts the program substitutes for the design fonts, "aqui" fits in
// the gap of blanks of the line it belongs to, and the address follows its label.
TEST_F(About, LinksFitTheirGaps) {
    // Registered before the box is built, so its labels resolve the design font to the substitute
    // when measured.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    TfrmSobre about;
    // Compared by ink, so that only drawn pixels may not meet.
    const QFontMetrics m(about.Label2->font());
    const QFontMetrics u(about.fcLabel1->font());
    // boundingRect's right and left are the last and first inked columns relative to the text
    // origin, so adding the label's x gives positions in the box.
    auto inkEnd = [](const QFontMetrics& fm, int left, const QString& text) {
        return left + fm.boundingRect(text).right();
    };
    auto inkStart = [](const QFontMetrics& fm, int left, const QString& text) {
        return left + fm.boundingRect(text).left();
    };
    EXPECT_LT(inkEnd(m, about.Label2->x(), QStringLiteral("Clique")),
              inkStart(u, about.fcLabel1->x(), QStringLiteral("aqui")));
    // Where the ink of "para" begins: the advance of "Clique" and its blanks plus the left bearing
    // of "p".
    const int afterGap = about.Label2->x() +
                         m.horizontalAdvance(QStringLiteral("Clique         ")) +
                         m.boundingRect(QStringLiteral("p")).left();
    EXPECT_LT(inkEnd(u, about.fcLabel1->x(), QStringLiteral("aqui")), afterGap);
    EXPECT_LT(inkEnd(m, about.Label1->x(), QStringLiteral("Visite a nossa página:")),
              inkStart(u, about.link->x(), about.link->text()));
    // The address must end inside the box, not run past its right edge.
    EXPECT_LE(about.link->geometry().right(), about.width());
}

TEST_F(About, CommaDecimalSeparatorStillShowsFourPointOne) {
    // The default locale is process-wide, so it is restored right after construction; the version
    // text is already fixed by then.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TfrmSobre about(nullptr, makeIdentity());
    QLocale::setDefault(saved);
    // A comma-separator locale must not turn the version into "4,1c".
    EXPECT_EQ(about.Version->text(), QStringLiteral("Versão: 4.1c r03 "));
}

TEST_F(About, AmpersandInTheNameShowsLiterallyAndTheCaptionKeepsIt) {
    Identity id = makeIdentity();
    id.SystemName = QStringLiteral("Preços & Vendas");
    TfrmSobre about(nullptr, id);
    // The "&" stays single in both label and title, neither doubled nor removed.
    EXPECT_EQ(about.lbSistema->text(), QStringLiteral("O \"Preços & Vendas\""));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Sobre o Preços & Vendas"));
}

TEST_F(About, LinksTurnBlueUnderTheMouse) {
    TfrmSobre about;
    for (QLabel* l : {static_cast<QLabel*>(about.link), static_cast<QLabel*>(about.fcLabel1)}) {
        hover(l, true);
        EXPECT_EQ(textColour(l), QColor(0, 0, 255)) << l->objectName().toStdString();
        hover(l, false);
        EXPECT_EQ(textColour(l), QColor(Qt::black)) << l->objectName().toStdString();
    }
}

TEST_F(About, AddressOpensTheBrowserAndKeepsTheBoxOpen) {
    TfrmSobre about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    QTest::mouseClick(about.link, Qt::LeftButton);
    ASSERT_EQ(m_browser.opened.size(), 1);
    EXPECT_EQ(m_browser.opened[0], QUrl(QStringLiteral("http://") + Maker::webAddress()));
    EXPECT_TRUE(about.isVisible());
}

TEST_F(About, EscOrAquiCloses) {
    // A fresh box for each way of closing; both must reject and open no browser.
    for (const bool byKey : {true, false}) {
        TfrmSobre about;
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        if (byKey)
            QTest::keyClick(&about, Qt::Key_Escape);
        else
            QTest::mouseClick(about.fcLabel1, Qt::LeftButton);
        EXPECT_FALSE(about.isVisible()) << (byKey ? "Esc" : "aqui");
        EXPECT_EQ(about.result(), QDialog::Rejected);
        EXPECT_TRUE(m_browser.opened.isEmpty());
    }
    // Another key leaves it open.
    TfrmSobre about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    // Any key but Esc is ignored by the box.
    QTest::keyClick(&about, Qt::Key_A);
    EXPECT_TRUE(about.isVisible());
}

namespace {
class HelpCommand : public MainWindowFixture {};
} // namespace

// F1 creates the box owned by the main window, runs it modally through the
// dialogs seam, and destroys it when it closes.
TEST_F(HelpCommand, F1ShowsTheBoxModallyAndDestroysItOnClose) {
    startWith({});
    QPointer<QDialog> seen;
    // The handler is given the dialog the program runs and returns the result the program sees.
    dlg().run([&](QDialog& dialog) {
        seen = &dialog;
        EXPECT_EQ(static_cast<QDialog*>(frmSobre), &dialog);
        EXPECT_EQ(dialog.parentWidget(), &main());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sobre o Vantelo"));
        // open() shows it window-modal but returns at once, so the test keeps control and can
        // close it with Esc.
        dialog.open(); // shown window-modal as exec would, then closed by Esc
        EXPECT_TRUE(dialog.isModal());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    });
    QTest::keyClick(&main(), Qt::Key_F1);
    pump();
    EXPECT_EQ(dlg().pending(), 0);
    ASSERT_EQ(dlg().askedOf(QStringLiteral("exec")).size(), 1);
    // The QPointer is null after the pump, so the dialog was destroyed, and the global reference
    // to it is cleared too.
    EXPECT_TRUE(seen.isNull());
    EXPECT_EQ(frmSobre, nullptr);

    // The toolbar button does the same.
    dlg().run([](QDialog& dialog) { return dialog.result(); });
    // The toolbar's help button, found by its name "btajuda".
    main().findChild<QToolButton*>(QStringLiteral("btajuda"))->click();
    pump();
    EXPECT_EQ(dlg().askedOf(QStringLiteral("exec")).size(), 2);
    EXPECT_EQ(frmSobre, nullptr);
}
