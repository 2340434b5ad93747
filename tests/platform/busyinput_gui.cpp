// The busy-input guard: which input passes while a command keeps the window
// alive, for the whole application and for one window.
#include "platform/gui/busyinput.h"
#include "support/qtprinters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A main window with a field, a button, a shortcut, a cancel button on its
// status bar, and a second window with a field of its own.
struct Windows {
    // The cancel button lives on statusBar, the widget handed to the guard; other is a separate
    // top-level window used to tell the two scopes apart.
    QWidget main;
    QLineEdit* edit = new QLineEdit(&main);
    QPushButton* button = new QPushButton(QStringLiteral("OK"), &main);
    QWidget* statusBar = new QWidget(&main);
    QToolButton* cancel = new QToolButton(statusBar);
    QShortcut* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), &main);
    QWidget other;
    QLineEdit* otherEdit = new QLineEdit(&other);
    // Counters of what actually got through, checked both while held and after release.
    int clicks = 0, cancels = 0, shortcuts = 0;

    // Field, button and status bar sit at different heights so each mouse click lands on its own
    // widget; main is activated and the field focused so key clicks reach it.
    Windows() {
        main.resize(300, 100);
        button->move(0, 30);
        statusBar->setGeometry(0, 70, 300, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(cancel, &QToolButton::clicked, [this] { ++cancels; });
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcuts; });
        main.show();
        other.show();
        main.activateWindow();
        edit->setFocus();
    }
};

} // namespace

TEST(BusyInput, DropsInputButEscTheCancelButtonAndTheCloseQuestionForEitherScope) {
    // Each pass builds fresh windows and a fresh guard, so nothing from the first scope carries
    // into the second.
    for (const auto scope : {BusyInput::Scope::Application, BusyInput::Scope::Window}) {
        const bool everyWindow = scope == BusyInput::Scope::Application;
        SCOPED_TRACE(everyWindow ? "application" : "window");
        Windows w;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.main));
        // progresso is the object name the progress label gets; the next test finds the label by
        // it.
        BusyInput input(w.main, *w.statusBar, scope, QStringLiteral("progresso"));
        int escapes = 0, closes = 0;
        input.setEscapeHandler([&] { ++escapes; });
        // The question a close asks takes its input.
        input.setCloseHandler([&] {
            ++closes;
            QTest::keyClicks(w.edit, QStringLiteral("q"));
        });
        // Only this widget's clicks pass while holding; the OK button's are dropped.
        input.setClickable(w.cancel);
        input.hold();
        EXPECT_TRUE(input.holding());

        // While held, the typing, the Ctrl+N shortcut and the OK click are all dropped; Esc
        // reaches the escape handler and the cancel button still clicks.
        QTest::keyClicks(w.edit, QStringLiteral("ab"));
        QTest::keyClick(w.edit, Qt::Key_N, Qt::ControlModifier);
        QTest::mouseClick(w.button, Qt::LeftButton);
        QTest::keyClick(w.edit, Qt::Key_Escape);
        QTest::mouseClick(w.cancel, Qt::LeftButton);
        EXPECT_EQ(w.edit->text(), QString());
        EXPECT_EQ(w.shortcuts, 0);
        EXPECT_EQ(w.clicks, 0);
        EXPECT_EQ(escapes, 1);
        EXPECT_EQ(w.cancels, 1);

        // The main window stays, asking; the other one goes on as its scope says.
        EXPECT_FALSE(w.main.close());
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(w.edit->text(), QStringLiteral("q"));
        QTest::keyClicks(w.otherEdit, QStringLiteral("x"));
        // Application scope drops input to every window, so x is lost and the other window refuses
        // to close; window scope leaves the other window alone.
        EXPECT_EQ(w.otherEdit->text(), everyWindow ? QString() : QStringLiteral("x"));
        EXPECT_EQ(w.other.close(), !everyWindow);

        // Nothing was kept for later.
        input.release();
        EXPECT_FALSE(input.holding());
        QTest::keyClicks(w.edit, QStringLiteral("c"));
        QTest::keyClick(w.edit, Qt::Key_N, Qt::ControlModifier);
        QTest::mouseClick(w.button, Qt::LeftButton);
        QTest::keyClick(w.edit, Qt::Key_Escape);
        EXPECT_EQ(w.edit->text(), QStringLiteral("qc"));
        EXPECT_EQ(w.shortcuts, 1);
        EXPECT_EQ(w.clicks, 1);
        EXPECT_EQ(escapes, 1);
        EXPECT_TRUE(w.main.close());
    }
}

TEST(BusyInput, ShowsItsProgressOverTheWholeStatusBarUntilCleared) {
    Windows w;
    QLabel* shown = nullptr;
    {
        BusyInput input(w.main, *w.statusBar, BusyInput::Scope::Window,
                        QStringLiteral("progresso"));
        EXPECT_EQ(input.progress(), nullptr);
        input.showProgress(QStringLiteral("1 lido"));
        // A second call reuses the same label, so the status bar still holds exactly one.
        input.showProgress(QStringLiteral("2 lidos"));
        shown = w.statusBar->findChild<QLabel*>(QStringLiteral("progresso"));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown, input.progress());
        EXPECT_EQ(w.statusBar->findChildren<QLabel*>().size(), 1);
        EXPECT_EQ(shown->text(), QStringLiteral("2 lidos"));
        // The label covers the whole status bar rectangle.
        EXPECT_EQ(shown->geometry(), w.statusBar->rect());
        EXPECT_TRUE(shown->isVisible());
        // Clearing deletes the label; the next showProgress makes a new one.
        input.clearProgress();
        EXPECT_EQ(w.statusBar->findChild<QLabel*>(), nullptr);
        input.showProgress(QStringLiteral("de novo"));
        EXPECT_NE(w.statusBar->findChild<QLabel*>(), nullptr);
    }
    EXPECT_EQ(w.statusBar->findChild<QLabel*>(), nullptr) << "gone with the guard";
}
