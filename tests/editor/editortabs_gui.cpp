// Editor tabs through the main window's handlers and keys.
#include "editor/editortabs.h"
#include "support/mainwindowfixture.h"
#include "support/qtprinters.h"
#include "support/statewait.h"
#include "widgets/sqleditor.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Every test starts with one editor tab; the helpers read the tab captions, the current caption,
// the editor inside a tab page and the save button's imageIndex.
class Tabs : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        startWith({});
    }
    QStringList captions() {
        QStringList out;
        for (int i = 0; i < ui().Pages->count(); ++i)
            out << ui().Pages->tabText(i);
        return out;
    }
    QString active() { return ui().Pages->tabText(ui().Pages->currentIndex()); }
    SqlEditor* editorAt(int i) { return EditorTabs::editorOf(ui().Pages->widget(i)); }
    int glyph() { return main().button(ToolButton::btGrava)->property("imageIndex").toInt(); }
    // The key goes to whatever widget has focus, and pump lets the handlers it sets off finish
    // before the test looks.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), m);
        pump();
    }
};

} // namespace

TEST_F(Tabs, GeneratedNamesNeverRepeatAndNewTabsGoLast) {
    // The save indicator's tick would mark the new tab (Tag) whenever a busy
    // machine lets it fire before the check.
    ui().Timer3->stop();
    main().btNovoClick();
    main().btNovoClick();
    // Names come from a counter: after SQL_3 is closed the next tab is SQL_4, not a second SQL_3,
    // and it is added last even though tab 0 was current; it takes the focus with Tag -1.
    EXPECT_EQ(captions(), (QStringList{"SQL_1", "SQL_2", "SQL_3"}));
    main().btfecharClick(); // SQL_3
    ui().Pages->setCurrentIndex(0);
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(captions(), (QStringList{"SQL_1", "SQL_2", "SQL_4"}));
    EXPECT_EQ(active(), QStringLiteral("SQL_4"));
    EXPECT_EQ(main().currentEditor(), editorAt(2));
    EXPECT_TRUE(editorAt(2)->hasFocus());
    EXPECT_EQ(editorAt(2)->Tag, -1);
}

TEST_F(Tabs, TheOnlyTabCannotBeClosedByButtonKeyOrMenu) {
    main().currentEditor()->setPlainText(QStringLiteral("select 1"));
    // The button, F4 and the menu entry are each ignored on the last tab, which keeps its text,
    // and no question is asked.
    QTest::mouseClick(main().button(ToolButton::btfechar), Qt::LeftButton);
    key(Qt::Key_F4);
    ui().PopupMenu3->findChild<QAction*>(QStringLiteral("FecharGuia1"))->trigger();
    pump();
    EXPECT_EQ(captions(), QStringList{"SQL_1"});
    EXPECT_EQ(main().currentEditor()->text(), QStringLiteral("select 1"));
    EXPECT_TRUE(dlg().asked().isEmpty());
}

TEST_F(Tabs, ClosingPicksTheRightNeighbourOrTheLeftOneForTheLastTab) {
    ui().Timer3->stop(); // its tick would mark the tab (Tag) on a busy machine
    main().btNovoClick();
    main().btNovoClick();
    main().btNovoClick(); // SQL_1..SQL_4
    ui().Pages->setCurrentIndex(1);
    editorAt(1)->setPlainText(QStringLiteral("modified, discarded without a question"));
    // Closing SQL_2 at index 1 moves to its right neighbour SQL_3, now at index 1; the modified
    // text is dropped without a question.
    key(Qt::Key_F4);
    EXPECT_EQ(captions(), (QStringList{"SQL_1", "SQL_3", "SQL_4"}));
    EXPECT_EQ(active(), QStringLiteral("SQL_3"));
    EXPECT_EQ(main().currentEditor(), editorAt(1));
    EXPECT_TRUE(editorAt(1)->hasFocus());

    // SQL_4 is the last tab, so closing it falls back to the left, again SQL_3.
    ui().Pages->setCurrentIndex(2);
    QTest::mouseClick(main().button(ToolButton::btfechar), Qt::LeftButton);
    EXPECT_EQ(captions(), (QStringList{"SQL_1", "SQL_3"}));
    EXPECT_EQ(active(), QStringLiteral("SQL_3"));
    EXPECT_EQ(main().currentEditor(), editorAt(1));
    EXPECT_EQ(main().currentEditor()->Tag, -1);
    EXPECT_TRUE(dlg().asked().isEmpty());
}

TEST_F(Tabs, ClickingATabMovesTheCurrentEditor) {
    ui().Timer3->stop(); // its tick would mark the tab (Tag) on a busy machine
    main().btNovoClick();
    editorAt(0)->Tag = 2;
    QTabBar* bar = ui().Pages->tabBar();
    // Entering a tab sets its editor's Tag to -1, whatever it held.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(main().currentEditor(), editorAt(0));
    EXPECT_EQ(editorAt(0)->Tag, -1);
}

TEST_F(Tabs, SaveIndicatorFollowsTheCurrentEditor) {
    ui().Timer3->stop(); // ticks driven by the test
    auto tick = [this] { main().Timer3Timer(); };
    SqlEditor* e = main().currentEditor();
    // A first tick on the empty editor gives Tag 0 and glyph 7; text moves Tag to 1 with glyph 8,
    // then to 2; clearing it returns Tag 0 and glyph 7.
    tick();
    EXPECT_EQ(glyph(), 7);
    EXPECT_EQ(e->Tag, 0);
    e->setPlainText(QStringLiteral("  \r\n\t "));
    tick();
    EXPECT_EQ(e->Tag, 0); // blanks and line breaks are blank
    e->setPlainText(QStringLiteral("  x"));
    tick();
    EXPECT_EQ(glyph(), 8);
    EXPECT_EQ(e->Tag, 1);
    tick();
    EXPECT_EQ(e->Tag, 2);
    e->clear();
    tick();
    EXPECT_EQ(glyph(), 7);
    EXPECT_EQ(e->Tag, 0);

    // A tab that holds text shows the blank glyph for one tick, then the text glyph.
    e->setPlainText(QStringLiteral("select 1"));
    main().btNovoClick();
    tick();
    // Switching back leaves tab 0 with Tag -1, so the next tick shows 7 although it holds text,
    // and the one after goes from 0 to 1 and shows 8.
    ui().Pages->setCurrentIndex(0);
    tick();
    EXPECT_EQ(glyph(), 7);
    tick();
    EXPECT_EQ(glyph(), 8);
}

TEST_F(Tabs, TypingIsSeenByTheRunningTimerWithinATick) {
    QTest::keyClicks(main().currentEditor(), QStringLiteral("s"));
    // Timer3 is left running here, so the glyph must change on its own within the wait.
    EXPECT_TRUE(QTest::qWaitFor([this] { return glyph() == 8; }, kStateTimeoutMs));
    EXPECT_EQ(glyph(), 8);
    QTest::keyClick(main().currentEditor(), Qt::Key_Backspace);
    EXPECT_TRUE(QTest::qWaitFor([this] { return glyph() == 7; }, kStateTimeoutMs));
    EXPECT_EQ(glyph(), 7);
}

TEST_F(Tabs, SelectAllSelectsTheCurrentEditorAndLeavesTheFocus) {
    main().currentEditor()->setPlainText(QStringLiteral("select *\nfrom zm_cli"));
    ui().gd_dados->setFocus();
    pump();
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(ui().gd_dados->hasFocus());
    // Ctrl+A from the grid selects the editor's text but leaves the focus in the grid; the 20
    // characters are select * (8), the line break (1) and from zm_cli (11).
    EXPECT_EQ(main().currentEditor()->textCursor().selectedText().size(), 20);

    main().currentEditor()->moveCursor(QTextCursor::End);
    QTest::mouseClick(main().button(ToolButton::btselecionartudo), Qt::LeftButton);
    EXPECT_TRUE(main().currentEditor()->textCursor().hasSelection());
}

TEST_F(Tabs, TabMenuRepeatsCloseAndNew) {
    QAction* nova = ui().PopupMenu3->findChild<QAction*>(QStringLiteral("NovaGuia1"));
    ASSERT_NE(nova, nullptr);
    EXPECT_EQ(nova->text(), QStringLiteral("&Nova Guia"));
    EXPECT_EQ(nova->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    nova->trigger();
    EXPECT_EQ(captions(), (QStringList{"SQL_1", "SQL_2"}));
    QAction* fechar = ui().PopupMenu3->findChild<QAction*>(QStringLiteral("FecharGuia1"));
    EXPECT_EQ(fechar->text(), QStringLiteral("&Fechar Guia"));
    fechar->trigger();
    EXPECT_EQ(captions(), QStringList{"SQL_1"});
}

TEST_F(Tabs, EditorLooksAsDesigned) {
    SqlEditor* e = main().currentEditor();
    EXPECT_EQ(e->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(e->font().pointSize(), 10);
    EXPECT_EQ(e->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(e->tabChangesFocus());
    EXPECT_EQ(e->palette().color(QPalette::Base), e->palette().color(QPalette::ToolTipBase));
}

// Ctrl++, Ctrl+- and Ctrl with the wheel size every editor's text, and the
// next run keeps the size.
TEST_F(Tabs, TheFontSizeKeysAndWheelSizeEveryEditorAndAreRemembered) {
    main().btNovoClick();
    const int start = editorAt(0)->font().pointSize();
    EXPECT_EQ(start, 10);
    // Plus and Equal each add one point, taking 10 to 12; minus takes one back, to 11.
    key(Qt::Key_Plus, Qt::ControlModifier);
    key(Qt::Key_Equal, Qt::ControlModifier); // the same key without Shift
    EXPECT_EQ(editorAt(1)->font().pointSize(), start + 2);
    EXPECT_EQ(editorAt(0)->font().pointSize(), start + 2) << "every editor";
    key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(editorAt(1)->font().pointSize(), start + 1);
    EXPECT_EQ(editorAt(1)->toPlainText(), "") << "the keys type nothing";

    SqlEditor& editor = *editorAt(1);
    const QPoint at = editor.viewport()->rect().center();
    // Ctrl with the wheel turned up adds one point, 11 to 12; the wheel alone leaves the size as
    // it is.
    QWheelEvent up(at, editor.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor.viewport(), &up);
    EXPECT_EQ(editor.font().pointSize(), start + 2);
    QWheelEvent plain(at, editor.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor.viewport(), &plain);
    EXPECT_EQ(editor.font().pointSize(), start + 2) << "the wheel alone scrolls";
    // Sixty steps down stop at 6, and six steps up bring it back to 12.
    for (int i = 0; i < 60; ++i)
        key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(editor.font().pointSize(), 6) << "never unreadably small";
    for (int i = 0; i < 6; ++i)
        key(Qt::Key_Plus, Qt::ControlModifier);

    // After a restart, both the restored tab and a new one open at 12.
    restart();
    EXPECT_EQ(editorAt(0)->font().pointSize(), 12);
    main().btNovoClick();
    EXPECT_EQ(editorAt(1)->font().pointSize(), 12);
    EXPECT_TRUE(dlg().asked().isEmpty());
}
