// The find and replace dialogs driven as the user does: fields filled,
// buttons clicked, the error box answered.
#include "editor/findreplace.h"
#include "editor/findreplacedialog.h"
#include "support/mainwindowfixture.h"
#include "support/qtprinters.h"
#include "widgets/sqleditor.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Message templates the tests compare against, with %1 taking the search text. The not-found text
// follows a failed search from the top, and the no-more text follows a search that had already
// found something and then runs out.
const QString kNotFound = QStringLiteral("A palavra \"%1\" não foi encontrada no texto.");
const QString kNoMore = QStringLiteral("Não existem mais ocorrências da palavra \"%1\" no texto.");

// Fixture started with no files, so each test begins with one empty editor tab.
class FindReplaceTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        startWith({});
    }
    SqlEditor& editor() { return *main().currentEditor(); }
    FindReplace& fr() { return probe().findReplace(); }

    // Clicking the toolbar button shows the dialog, and the dialog object is then taken from the
    // find-and-replace controller; later tests reuse the same object after reopening it.
    FindReplaceDialog* openFind() {
        main().button(ToolButton::btLocalizar)->click();
        return fr().FDLocalizar();
    }
    FindReplaceDialog* openReplace() {
        main().button(ToolButton::btSubstituir)->click();
        return fr().RDSubstituir();
    }
    // Fields are found by object name. When the dialog has no replaceText field, the replace
    // argument is dropped.
    static void fill(FindReplaceDialog* d, const QString& find, bool matchCase = false,
                     const QString& replace = QString()) {
        d->findChild<QLineEdit*>(QStringLiteral("findText"))->setText(find);
        d->findChild<QCheckBox*>(QStringLiteral("matchCase"))->setChecked(matchCase);
        if (auto* r = d->findChild<QLineEdit*>(QStringLiteral("replaceText")))
            r->setText(replace);
    }
    // ASSERT_NE in this void helper returns only from press, so the test goes on after a missing
    // button is reported.
    static void press(FindReplaceDialog* d, const char* button) {
        QPushButton* b = d->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    QString selected() { return editor().textCursor().selectedText(); }
    int selectionStart() { return editor().textCursor().selectionStart(); }
    // The error boxes shown since the last call; each must be "Erro" with OK.
    QStringList errors() {
        QStringList out;
        for (const auto& a : dlg().askedOf("messageDlg")) {
            EXPECT_EQ(a.caption, QStringLiteral("Erro"));
            EXPECT_EQ(a.buttons, mbOK);
            out << a.text;
        }
        // Clearing the record here makes the next call report only the boxes shown after this one.
        dlg().clear();
        return out;
    }
};

} // namespace

TEST_F(FindReplaceTest, FindNextWalksThroughTheTextAndWrapsOnlyThroughTheMessage) {
    editor().setText(QStringLiteral("select a from a"));
    FindReplaceDialog* d = openFind();
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isModal());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Localizar"));
    fill(d, QStringLiteral("a"));

    // Each row is one press. start is the zero-based selection start, and position is the
    // controller's stored position, which is the one-based start of the match (7 becomes 8), or 0
    // once the search has wrapped. In "select a from a" the a's sit at 7 and 14. The third press
    // finds none, answers the message and resets to 0, so the fourth press finds 7 again.
    const struct {
        int start; // -1: the no-more message
        int position;
    } presses[] = {{7, 8}, {14, 15}, {-1, 0}, {7, 8}};
    for (const auto& p : presses) {
        // An OK answer is queued before every press so that a message box, if one comes, is
        // answered. When the press finds a match instead, the unused answer is dropped by the
        // clear below.
        dlg().answer(mrOk);
        press(d, "findNext");
        if (p.start < 0) {
            EXPECT_EQ(errors(), QStringList{kNoMore.arg("a")});
        } else {
            dlg().clear();
            EXPECT_EQ(selectionStart(), p.start);
            EXPECT_EQ(selected(), QStringLiteral("a"));
            EXPECT_TRUE(editor().hasFocus());
        }
        EXPECT_EQ(fr().position(), p.position);
    }
    dlg().clear();
    EXPECT_TRUE(d->isVisible()); // the dialog stays open
}

TEST_F(FindReplaceTest, CaseIsIgnoredForAsciiLettersOnlyUnlessMatchCaseIsOn) {
    editor().setText(QStringLiteral("select ação from x"));
    FindReplaceDialog* d = openFind();

    fill(d, QStringLiteral("SELECT"));
    press(d, "findNext");
    EXPECT_EQ(selected(), QStringLiteral("select"));

    // The toolbar click restarts the search at the top, so the failed search below reports not
    // found rather than no more.
    main().btLocalizarClick();
    fill(d, QStringLiteral("AÇÃO")); // accented letters keep their case
    dlg().answer(mrOk);
    press(d, "findNext");
    // Only the ASCII A and O fold to a and o; Ç and Ã would have to match ç and ã exactly, so
    // nothing is found.
    EXPECT_EQ(errors(), QStringList{kNotFound.arg(QStringLiteral("AÇÃO"))});

    main().btLocalizarClick();
    fill(d, QStringLiteral("SELECT"), true);
    dlg().answer(mrOk);
    press(d, "findNext");
    EXPECT_EQ(errors(), QStringList{kNotFound.arg("SELECT")});
    // A search that fails from the top leaves the stored position at 0.
    EXPECT_EQ(fr().position(), 0);

    // fill clears matchCase again. A and O fold while ç and ã match as written, so the lower-case
    // word is selected.
    fill(d, QStringLiteral("AçãO"));
    press(d, "findNext");
    EXPECT_EQ(selected(), QStringLiteral("ação"));
}

TEST_F(FindReplaceTest, TheToolbarButtonOrCtrlFSendsTheNextSearchBackToTheTop) {
    editor().setText(QStringLiteral("a b a b a"));
    FindReplaceDialog* d = openFind();
    fill(d, QStringLiteral("a"));
    press(d, "findNext");
    // The a's are at 0, 4 and 8, so the second press selects the one at 4.
    press(d, "findNext");
    EXPECT_EQ(selectionStart(), 4);

    openFind(); // already open: comes to the front, search restarts
    EXPECT_EQ(fr().position(), 0);
    press(d, "findNext");
    EXPECT_EQ(selectionStart(), 0);

    press(d, "findNext");
    // The press before this one selected the a at 4. Ctrl+F's action then restarts the search just
    // as the toolbar button does, so the next press selects the a at 0.
    main().action(Command::Localizar)->trigger();
    press(d, "findNext");
    EXPECT_EQ(selectionStart(), 0);
    EXPECT_EQ(fr().FDLocalizar()->findText(), QStringLiteral("a")); // the field kept its text
}

TEST_F(FindReplaceTest, AnOccurrenceOnTheThirdLineIsSelectedExactly) {
    editor().setText(QStringLiteral("select 1\r\nfrom dual\r\nwhere nome = 'abc'"));
    FindReplaceDialog* d = openFind();
    fill(d, QStringLiteral("abc"));
    // "select 1\r\n" is 10 characters, "from dual\r\n" is 11, and abc starts 14 characters into
    // the third line. That gives zero-based index 35 and stored position 36, while the editor,
    // with one character per break, leaves the cursor at column 17 of block 2.
    press(d, "findNext");
    EXPECT_EQ(fr().position(), 36); // counted with two characters per line break
    EXPECT_EQ(selected(), QStringLiteral("abc"));
    EXPECT_EQ(editor().textCursor().blockNumber(), 2);
    EXPECT_EQ(editor().textCursor().positionInBlock(), 17); // the cursor ends after the match
}

// Each press replaces the first occurrence counted from the top, not from the last match. In "x x"
// the second press hits the x inside the "xx" just written, giving "xxx x", and replaceAll behaves
// the same way per press.
TEST_F(FindReplaceTest, ReplaceAndReplaceAllEachReplaceTheFirstOccurrenceFromTheTop) {
    const struct {
        const char* text;
        const char* find;
        const char* by;
        const char* button;
        QStringList after; // after each press; the last press finds nothing
    } cases[] = {
        {"abcabc", "abc", "z", "replace", {"zabc", "zz"}},
        {"abcabc", "ABC", "z", "replaceAll", {"zabc", "zz"}},
        {"x x", "x", "xx", "replace", {"xx x", "xxx x"}},
        {"x x", "x", "xx", "replaceAll", {"xx x", "xxx x"}},
    };
    for (const auto& c : cases) {
        editor().setText(QLatin1String(c.text));
        // The flag is cleared so that the check below proves the replacements set it.
        editor().setModified(false);
        FindReplaceDialog* d = openReplace();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Substituir"));
        fill(d, QLatin1String(c.find), false, QLatin1String(c.by));
        for (const QString& expected : c.after) {
            press(d, c.button);
            EXPECT_EQ(editor().text(), expected) << c.text << " " << c.button;
            EXPECT_TRUE(editor().hasFocus());
        }
        EXPECT_TRUE(editor().isModified());
        // Only the abcabc cases run out: a third press finds nothing and the stored position falls
        // back to 0. "x x" always still holds an x.
        if (QLatin1String(c.text) == QLatin1String("abcabc")) {
            dlg().answer(mrOk);
            press(d, c.button);
            EXPECT_EQ(errors(), QStringList{kNotFound.arg(QLatin1String(c.find))});
            EXPECT_EQ(fr().position(), 0);
        }
        // errors() has already cleared the record, and the other cases never showed a box.
        EXPECT_TRUE(errors().isEmpty());
    }
}

TEST_F(FindReplaceTest, AReplacementOnALaterLineAndTheFindDialogContinuingAfterIt) {
    editor().setText(QStringLiteral("select\r\nold, old\r\nfrom t"));
    FindReplaceDialog* r = openReplace();
    fill(r, QStringLiteral("old"), true, QStringLiteral("novo"));
    press(r, "replace");
    EXPECT_EQ(editor().text(), QStringLiteral("select\r\nnovo, old\r\nfrom t"));
    // "select\r\n" is 8 characters, so old starts at zero-based 8 and the stored one-based
    // position is 9.
    EXPECT_EQ(fr().position(), 9);

    // The find dialog continues at the stored position plus its own text's length.
    FindReplaceDialog* f = fr().FDLocalizar();
    fill(f, QStringLiteral("o"));
    // The find dialog was not opened through its button in this test, so it is shown directly
    // before the press.
    f->show();
    press(f, "findNext");
    EXPECT_EQ(fr().position(), 10); // the first o of novo: position 9 + 1
    EXPECT_EQ(selected(), QStringLiteral("o"));
    EXPECT_EQ(editor().textCursor().blockNumber(), 1);
    // Counted in the editor, block 1 is "novo, old", and selecting its o at column 1 leaves the
    // cursor at column 2.
    EXPECT_EQ(editor().textCursor().positionInBlock(), 2);
}

TEST_F(FindReplaceTest, TheReplaceDialogsFindNextSearchesWithItsOwnFields) {
    editor().setText(QStringLiteral("Um um UM"));
    FindReplaceDialog* r = openReplace();
    // With matchCase on, "Um" at 0 and "UM" at 6 do not match; only "um" at 3 does.
    fill(r, QStringLiteral("um"), true, QStringLiteral("x"));
    press(r, "findNext");
    EXPECT_EQ(selectionStart(), 3);
    dlg().answer(mrOk);
    press(r, "findNext");
    EXPECT_EQ(errors(), QStringList{kNoMore.arg("um")});
    EXPECT_EQ(editor().text(), QStringLiteral("Um um UM")); // finding replaces nothing
}

TEST_F(FindReplaceTest, NothingCanBeSearchedForAnEmptyText) {
    FindReplaceDialog* r = openReplace();
    // An empty find field disables all three action buttons, and one character enables them all.
    fill(r, QString());
    for (const char* name : {"findNext", "replace", "replaceAll"})
        EXPECT_FALSE(r->findChild<QPushButton*>(QLatin1String(name))->isEnabled()) << name;
    fill(r, QStringLiteral("a"));
    for (const char* name : {"findNext", "replace", "replaceAll"})
        EXPECT_TRUE(r->findChild<QPushButton*>(QLatin1String(name))->isEnabled()) << name;
    // Cancel only hides the dialog. Reopening shows the same object with its text kept.
    press(r, "cancel");
    EXPECT_FALSE(r->isVisible());
    openReplace();
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(r->findText(), QStringLiteral("a"));
}
