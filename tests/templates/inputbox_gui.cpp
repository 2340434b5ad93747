// The input box the templates ask through, on real Qt widgets.

#include "platform/gui/inputbox.h"
#include "platform/gui/qtdialogs.h"
#include "support/qtprinters.h"
#include "support/statewait.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Asks through the real dialog seam and lets act() play the user once the
// box is up.
QString askWith(const QString& defaultValue, const std::function<void(InputBox&)>& act) {
    // Set only once the script has reached the InputBox, so a box that never showed, or some other
    // modal widget, fails the check after the call returns.
    bool acted = false;
    // The condition waits for any visible modal widget; the action then checks that this widget is
    // the InputBox before the script plays the user on it.
    ActWhen user(
        [] {
            QWidget* w = QApplication::activeModalWidget();
            return w && w->isVisible();
        },
        [&] {
            // qobject_cast gives null when the modal widget is not an InputBox. The test then
            // fails and closes that widget, so the blocking call below can return instead of
            // waiting forever.
            auto* box = qobject_cast<InputBox*>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no input box is showing";
                QApplication::activeModalWidget()->close();
                return;
            }
            acted = true;
            act(*box);
        });
    QtDialogs qt;
    // Blocks while the box is up; the answer is whatever the box gives back once the script has
    // closed it.
    const QString answer = qt.inputBox(QStringLiteral("Parâmetro para Owner"),
                                       QStringLiteral("Informe o nome para Owner:"), defaultValue);
    EXPECT_TRUE(acted);
    return answer;
}

} // namespace

TEST(InputBox, ShowsCaptionWrappedPromptSelectedDefaultAndItsButtons) {
    const QString longPrompt = QStringLiteral("Informe o nome da Tabela que deseja consultar no "
                                              "banco de dados de produção do cliente:");
    InputBox box(QStringLiteral("Parâmetro do Nome da Tabela"), longPrompt,
                 QStringLiteral("ZM_CLI"));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.objectName(), QStringLiteral("InputBoxA"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Parâmetro do Nome da Tabela"));
    EXPECT_TRUE(box.isModal());
    EXPECT_EQ(box.promptLabel()->text(), longPrompt);
    EXPECT_TRUE(box.promptLabel()->wordWrap());
    // A single wrapped line would be about one font height tall. Requiring more than one and a
    // half (more than 24 pixels for a 16-pixel font) shows the long prompt wrapped onto at least
    // two lines.
    EXPECT_GT(box.promptLabel()->height(), box.promptLabel()->fontMetrics().height() * 3 / 2);
    EXPECT_EQ(box.edit()->maxLength(), 255);
    EXPECT_EQ(box.edit()->text(), QStringLiteral("ZM_CLI"));
    EXPECT_EQ(box.edit()->selectedText(), QStringLiteral("ZM_CLI"));
    EXPECT_EQ(box.okButton()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(box.okButton()->isDefault());
    EXPECT_EQ(box.cancelButton()->text(), QStringLiteral("Cancelar"));
    // Equal minimum and maximum sizes mean the box cannot be resized.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    // Centred on the screen.
    const QPoint centre = box.screen()->availableGeometry().center();
    // A tolerance of 4 pixels allows for rounding when the window size or screen area is odd.
    EXPECT_LE((box.geometry().center() - centre).manhattanLength(), 4);
}

TEST(InputBox, TypingStopsAt255Characters) {
    InputBox box(QStringLiteral("c"), QStringLiteral("p"), QString());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // 300 keystrokes are typed, but maxLength keeps only the first 255, so the rest are dropped
    // rather than truncated afterwards.
    QTest::keyClicks(box.edit(), QString(300, QLatin1Char('x')));
    EXPECT_EQ(box.edit()->text(), QString(255, QLatin1Char('x')));
}

TEST(InputBox, OnlyOkGivesTheFieldsTextEverythingElseTheEmptyText) {
    // Enter confirms with OK; typing replaces the selected default.
    EXPECT_EQ(askWith(QStringLiteral("ZELMAR"),
                      [](InputBox& b) {
                          // The default comes up selected, so typing replaces it instead of
                          // appending; "ZELMARdono" would show the selection was lost.
                          QTest::keyClicks(b.edit(), QStringLiteral("dono"));
                          QTest::keyClick(b.edit(), Qt::Key_Return);
                      }),
              QStringLiteral("dono"));
    // OK on an emptied field answers the empty text.
    EXPECT_EQ(askWith(QStringLiteral("ZELMAR"),
                      [](InputBox& b) {
                          b.edit()->clear();
                          QTest::mouseClick(b.okButton(), Qt::LeftButton);
                      }),
              QString());
    // Escape, Cancel and closing the window all end the box the same way, with an empty answer
    // rather than the default.
    EXPECT_EQ(askWith(QStringLiteral("ZELMAR"),
                      [](InputBox& b) { QTest::keyClick(b.edit(), Qt::Key_Escape); }),
              QString());
    EXPECT_EQ(askWith(QStringLiteral("ZELMAR"),
                      [](InputBox& b) { QTest::mouseClick(b.cancelButton(), Qt::LeftButton); }),
              QString());
    EXPECT_EQ(askWith(QStringLiteral("ZELMAR"), [](InputBox& b) { b.close(); }), QString());
    // The default alone, confirmed.
    EXPECT_EQ(askWith(QStringLiteral(" zelmar "),
                      [](InputBox& b) { QTest::mouseClick(b.okButton(), Qt::LeftButton); }),
              QStringLiteral(" zelmar "));
}

// A template writes the answer into its line layout: a pasted line break
// would break it.
TEST(InputBox, APastedTextKeepsToOneLine) {
    // cursor is the expected cursor position after the paste. For "A\r\nB\n\n\rC" the runs "\r\n"
    // and "\n\n\r" each become one blank, giving "A B C" with the cursor after the 5 characters.
    struct Case {
        const char* before; // the field, the cursor at its end
        const char* pasted;
        const char* after;
        int cursor;
    } cases[] = {
        {"", "ZM_CLI\r\n", "ZM_CLI", 6}, // copied with its line end
        {"ZM_", "CLI\n", "ZM_CLI", 6},
        {"", "\r\nZM_CLI", "ZM_CLI", 6},   // a break at position 0
        {"", "A\r\nB\n\n\rC", "A B C", 5}, // each run of breaks: one blank
        {"X", "\r\n", "X", 1},
        {"", "\r", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        InputBox box(QStringLiteral("c"), QStringLiteral("p"), QString::fromUtf8(c.before));
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        // Moves the cursor to the end without selecting; the default comes up selected, so without
        // this the paste would replace it instead of appending.
        box.edit()->end(false);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        // Ctrl+V pastes through the field's own key handling, the way a user pastes.
        QTest::keyClick(box.edit(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box.edit()->text(), QString::fromUtf8(c.after));
        EXPECT_EQ(box.edit()->cursorPosition(), c.cursor);
    }
    // Pasted in the middle, the rest of the line stays where it was.
    InputBox box(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("ab"));
    // Cursor between 'a' and 'b' with nothing selected, so the paste inserts there rather than
    // replacing the default.
    box.edit()->setCursorPosition(1);
    box.edit()->deselect();
    QGuiApplication::clipboard()->setText(QStringLiteral("X\r\nY"));
    // paste() is called directly here, not through a key, so the line breaks are also dropped on
    // this path.
    box.edit()->paste();
    // "a" + "X Y" + "b"; the cursor ends after the inserted text, at 1 + 3 = 4.
    EXPECT_EQ(box.edit()->text(), QStringLiteral("aX Yb"));
    EXPECT_EQ(box.edit()->cursorPosition(), 4);
}
