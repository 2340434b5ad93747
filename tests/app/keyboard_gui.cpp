// The action list's keys, tab switching from the keyboard and the
// live-result notice.
#include "app/windowrefs.h"
#include "editor/editortabs.h"
#include "engine/database.h"
#include "engine/query.h"
#include "platform/gui/commandrunner.h"
#include "support/mainwindowfixture.h"
#include "support/qtprinters.h"
#include "support/statewait.h"
#include "widgets/clickablelabel.h"
#include "widgets/sqleditor.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class Keys : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        startWith({});
    }
    // Focus is set and events pumped before the key, so it reaches that widget, and after, so its
    // effects are done before checks.
    void keyIn(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        w->setFocus();
        pump();
        QTest::keyClick(w, Qt::Key(k), m);
        pump();
    }
    int activeIndex() { return ui().Pages->currentIndex(); }
};

} // namespace

TEST_F(Keys, EveryShortcutIsBoundToItsAction) {
    // Each command with the one key its action must carry; the action's name must also be the
    // command's component name.
    const QList<QPair<Command, QKeySequence>> table = {
        {Command::Executa, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {Command::Rollback, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {Command::Novo, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {Command::ReqLive, QKeySequence(Qt::Key_F5)},
        {Command::Fechar, QKeySequence(Qt::Key_F4)},
        {Command::Gravar, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {Command::Exportar, QKeySequence(Qt::Key_F12)},
        {Command::Abrir, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {Command::Conectar, QKeySequence(Qt::Key_F6)},
        {Command::Transacao, QKeySequence(Qt::Key_F7)},
        {Command::SelecionarTudo, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {Command::Gerenciador, QKeySequence(Qt::CTRL | Qt::Key_T)},
        {Command::Localizar, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {Command::Substiuir, QKeySequence(Qt::CTRL | Qt::Key_U)},
        {Command::Action1, QKeySequence(Qt::Key_F1)}};
    for (const auto& [id, key] : table) {
        QAction* a = main().action(id);
        EXPECT_EQ(a->objectName(), QLatin1String(componentName(id)));
        EXPECT_EQ(a->shortcut(), key) << componentName(id);
    }
}

TEST_F(Keys, F5FlipsLiveRequestOnlyWhileAClickAlsoRunsTheTransactionHandler) {
    QToolButton* live = main().button(ToolButton::btReqLive);
    // Stopped first, so seeing it active afterwards shows that the transaction handler ran.
    ui().Timer1->stop();
    // F5 only flips the button's check; Timer1 stays stopped, so no handler ran.
    keyIn(main().currentEditor(), Qt::Key_F5);
    EXPECT_TRUE(live->isChecked());
    EXPECT_FALSE(ui().Timer1->isActive()); // nothing else ran
    keyIn(main().currentEditor(), Qt::Key_F5);
    EXPECT_FALSE(live->isChecked());

    // A click checks the button and runs the handler too, which leaves Timer1 running and the
    // transaction button unchecked.
    QTest::mouseClick(live, Qt::LeftButton);
    EXPECT_TRUE(live->isChecked());
    EXPECT_TRUE(ui().Timer1->isActive()); // the transaction handler ends by enabling it
    EXPECT_FALSE(main().button(ToolButton::btTransaction)->isChecked());
}

TEST_F(Keys, F12RunsTheExportCommandWhileTheButtonIsDisabled) {
    // Precondition: the export button starts disabled, yet F12 must still reach its command.
    ASSERT_FALSE(ui().btExport->isEnabled());
    // No result: the command has nothing to export and asks nothing.
    keyIn(ui().gd_dados, Qt::Key_F12);
    EXPECT_TRUE(dlg().asked().isEmpty());

    // With rows it goes to the table dialog, the button disabled or not.
    ui().DBGeral->setAliasName(QStringLiteral("DEMO"));
    ui().DBGeral->setConnected(true);
    main().currentEditor()->setText(QStringLiteral("select * from zm_cli"));
    ASSERT_TRUE(runCommand([this] { main().btExecClick(); }));
    // Disabled again on purpose, after the run may have enabled it.
    ui().btExport->setEnabled(false);
    dlg().cancelFile();
    keyIn(ui().gd_dados, Qt::Key_F12);
    // Exactly one save dialog is asked, with the table export caption.
    const auto saves = dlg().askedOf(QStringLiteral("save"));
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].caption, QStringLiteral("Exportar Seleção de Registros como tabela DBase"));
}

TEST_F(Keys, ActionKeysWinOverTheEditorsOwnKeys) {
    // Ctrl+N from inside an editor makes a tab, whatever the editor does with it.
    keyIn(main().currentEditor(), Qt::Key_N, Qt::ControlModifier);
    // One tab at start, so Ctrl+N made exactly one more; the new tab's editor is empty.
    EXPECT_EQ(ui().Pages->count(), 2);
    EXPECT_TRUE(main().currentEditor()->toPlainText().isEmpty());
}

TEST_F(Keys, CtrlTabWrapsForwardAndBackFromAnEditor) {
    main().btNovoClick();
    // With three tabs and the last active, Ctrl+Tab wraps to 0; Ctrl+Shift+Tab arrives as Backtab
    // and wraps from 0 to 2, then goes to 1.
    main().btNovoClick(); // three tabs, the last active
    keyIn(main().currentEditor(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(activeIndex(), 0);
    EXPECT_TRUE(main().currentEditor()->hasFocus());
    EXPECT_EQ(main().currentEditor(), EditorTabs::editorOf(ui().Pages->widget(0)));
    keyIn(main().currentEditor(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(activeIndex(), 2);
    keyIn(main().currentEditor(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(activeIndex(), 1);
}

TEST_F(Keys, CtrlTabFromTheGridMovesToTheNextTabsEditor) {
    ui().Timer3->stop(); // its tick would mark the tab (Tag) on a busy machine
    main().btNovoClick();
    ui().Pages->setCurrentIndex(0);
    keyIn(ui().gd_dados, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(activeIndex(), 1);
    // Switching tabs leaves the result pages where they were.
    EXPECT_EQ(ui().Dados->currentWidget(), ui().pgDados); // the result pages stay
    SqlEditor* second = EditorTabs::editorOf(ui().Pages->widget(1));
    EXPECT_EQ(main().currentEditor(), second);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(second->Tag, -1);
    // The next key command acts on that editor.
    second->setPlainText(QStringLiteral("select 1"));
    // Ctrl+A now selects text in the second editor, the one the switch made current.
    QTest::keyClick(second, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(second->textCursor().hasSelection());

    keyIn(ui().gd_dados, Qt::Key_Tab, Qt::ControlModifier); // wraps to the first
    EXPECT_EQ(activeIndex(), 0);
    keyIn(ui().gd_dados, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(activeIndex(), 1);
    EXPECT_EQ(ui().Dados->currentWidget(), ui().pgDados);
    // From the table type combo Backtab also switches tabs, from 1 back to 0.
    keyIn(ui().cmbTableType, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(activeIndex(), 0);
    EXPECT_EQ(ui().Dados->currentWidget(), ui().pgDados);
}

TEST_F(Keys, WithOneTabCtrlTabOnlyFocusesItsEditor) {
    // With a single tab nothing switches or is created; Ctrl+Tab only focuses the editor.
    keyIn(ui().gd_dados, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(ui().Pages->count(), 1);
    EXPECT_TRUE(main().currentEditor()->hasFocus());
}

TEST_F(Keys, NoticeBlinksWhileTheResultIsLiveAndAClickStopsIt) {
    // Timers are driven by hand: with no live request the Timer1 tick hides the notice and hands
    // over to Timer2.
    ui().Timer1->stop();
    main().Timer1Timer();
    EXPECT_FALSE(ui().lbRequest->isVisible());
    EXPECT_TRUE(ui().Timer2->isActive());
    EXPECT_FALSE(ui().Timer1->isActive());

    // With a live request Timer2 restarts Timer1, Timer1 shows the notice and Timer2 hides it, one
    // blink per pair of ticks.
    probe().query()->setRequestLive(true);
    main().Timer2Timer();
    EXPECT_TRUE(ui().Timer1->isActive());
    main().Timer1Timer();
    EXPECT_TRUE(ui().lbRequest->isVisible());
    main().Timer2Timer();
    EXPECT_FALSE(ui().lbRequest->isVisible());
    main().Timer1Timer();

    // A click stops both timers; after 50 ms the notice is still shown.
    QTest::mouseClick(ui().lbRequest, Qt::LeftButton);
    EXPECT_FALSE(ui().Timer1->isActive());
    EXPECT_FALSE(ui().Timer2->isActive());
    pump(50);
    EXPECT_TRUE(ui().lbRequest->isVisible()); // stays until the next command
}

TEST_F(Keys, NoticeCycleRunsOnTheRealTimers) {
    probe().query()->setRequestLive(true);
    // Only Timer1 runs at first; the real ticks must show the notice and then hide it within the
    // state timeout.
    ui().Timer2->stop();
    ui().Timer1->start();
    EXPECT_TRUE(QTest::qWaitFor([this] { return ui().lbRequest->isVisible(); }, kStateTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !ui().lbRequest->isVisible(); }, kStateTimeoutMs));
}

TEST_F(Keys, SessionManagerOpensByKeyEvenWhileItsButtonIsHidden) {
    // The hidden button does not disable the command; Ctrl+T still opens the manager.
    main().button(ToolButton::btcatap)->hide();
    // The handler cancels, so the manager's reference must be cleared afterwards.
    dlg().run([](QDialog& d) {
        EXPECT_EQ(frmlogGerenciador, static_cast<void*>(&d));
        return int(QDialog::Rejected);
    });
    keyIn(main().currentEditor(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(dlg().askedOf(QStringLiteral("exec")).size(), 1);
    EXPECT_EQ(dlg().asked().back().text, QStringLiteral("frmlogGerenciador"));
    EXPECT_EQ(frmlogGerenciador, nullptr); // cancelled: nothing kept
}

TEST_F(Keys, AboutBoxIsModalAndDestroyedWhenItCloses) {
    // The handler checks the box is the one the global points to and that the main window is its
    // parent; after it closes the global is null.
    dlg().run([](QDialog& d) {
        EXPECT_EQ(frmSobre, static_cast<void*>(&d));
        EXPECT_EQ(d.parent(), FMain);
        return int(QDialog::Accepted);
    });
    keyIn(main().currentEditor(), Qt::Key_F1);
    EXPECT_EQ(dlg().askedOf(QStringLiteral("exec")).size(), 1);
    EXPECT_EQ(frmSobre, nullptr);
}
