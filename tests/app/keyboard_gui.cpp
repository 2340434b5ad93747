// The action list's keys, tab switching from the keyboard and the
// live-result notice.
#include "app/windowrefs.h"
#include "editor/editortabs.h"
#include "engine/query.h"
#include "support/mainwindowfixture.h"
#include "support/qtprinters.h"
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
    void keyIn(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        w->setFocus();
        pump();
        QTest::keyClick(w, Qt::Key(k), m);
        pump();
    }
    int activeIndex() { return main().Pages->currentIndex(); }
};

} // namespace

TEST_F(Keys, EveryShortcutIsBoundToItsAction) {
    const QList<QPair<const char*, QKeySequence>> table = {
        {"Executa", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"Rollback", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"Novo", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"ReqLive", QKeySequence(Qt::Key_F5)},
        {"Fechar", QKeySequence(Qt::Key_F4)},
        {"Gravar", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Exportar", QKeySequence(Qt::Key_F12)},
        {"Abrir", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Conectar", QKeySequence(Qt::Key_F6)},
        {"Transacao", QKeySequence(Qt::Key_F7)},
        {"SelecionarTudo", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"Gerenciador", QKeySequence(Qt::CTRL | Qt::Key_T)},
        {"Localizar", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"Substiuir", QKeySequence(Qt::CTRL | Qt::Key_U)},
        {"Action1", QKeySequence(Qt::Key_F1)}};
    for (const auto& [name, key] : table) {
        QAction* a = main().action(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->shortcut(), key) << name;
    }
}

TEST_F(Keys, F5FlipsLiveRequestOnlyWhileAClickAlsoRunsTheTransactionHandler) {
    QToolButton* live = main().button(QStringLiteral("btReqLive"));
    main().Timer1->stop();
    keyIn(main().currentEditor(), Qt::Key_F5);
    EXPECT_TRUE(live->isChecked());
    EXPECT_FALSE(main().Timer1->isActive()); // nothing else ran
    keyIn(main().currentEditor(), Qt::Key_F5);
    EXPECT_FALSE(live->isChecked());

    QTest::mouseClick(live, Qt::LeftButton);
    EXPECT_TRUE(live->isChecked());
    EXPECT_TRUE(main().Timer1->isActive()); // the transaction handler ends by enabling it
    EXPECT_FALSE(main().button(QStringLiteral("btTransaction"))->isChecked());
}

TEST_F(Keys, F12RunsTheExportCommandWhileTheButtonIsDisabled) {
    ASSERT_FALSE(main().btExport->isEnabled());
    QSignalSpy spy(main().action(QStringLiteral("Exportar")), &QAction::triggered);
    keyIn(main().gd_dados, Qt::Key_F12);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(Keys, ActionKeysWinOverTheEditorsOwnKeys) {
    // Ctrl+N from inside an editor makes a tab, whatever the editor does with it.
    keyIn(main().currentEditor(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(main().Pages->count(), 2);
    EXPECT_TRUE(main().currentEditor()->toPlainText().isEmpty());
}

TEST_F(Keys, CtrlTabWrapsForwardAndBackFromAnEditor) {
    main().btNovoClick();
    main().btNovoClick(); // three tabs, the last active
    keyIn(main().currentEditor(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(activeIndex(), 0);
    EXPECT_TRUE(main().currentEditor()->hasFocus());
    EXPECT_EQ(main().currentEditor(), EditorTabs::editorOf(main().Pages->widget(0)));
    keyIn(main().currentEditor(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(activeIndex(), 2);
    keyIn(main().currentEditor(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(activeIndex(), 1);
}

TEST_F(Keys, CtrlTabFromTheGridMovesToTheNextTabsEditor) {
    main().btNovoClick();
    main().Pages->setCurrentIndex(0);
    keyIn(main().gd_dados, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(activeIndex(), 1);
    SqlEditor* second = EditorTabs::editorOf(main().Pages->widget(1));
    EXPECT_EQ(main().currentEditor(), second);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(second->Tag, -1);
    // The next key command acts on that editor.
    second->setPlainText(QStringLiteral("select 1"));
    QTest::keyClick(second, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(second->textCursor().hasSelection());

    keyIn(main().gd_dados, Qt::Key_Tab, Qt::ControlModifier); // wraps to the first
    EXPECT_EQ(activeIndex(), 0);
    keyIn(main().cmbTableType, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(activeIndex(), 1);
}

TEST_F(Keys, WithOneTabCtrlTabOnlyFocusesItsEditor) {
    keyIn(main().gd_dados, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(main().Pages->count(), 1);
    EXPECT_TRUE(main().currentEditor()->hasFocus());
}

TEST_F(Keys, NoticeBlinksWhileTheResultIsLiveAndAClickStopsIt) {
    main().Timer1->stop();
    main().Timer1Timer();
    EXPECT_FALSE(main().lbRequest->isVisible());
    EXPECT_TRUE(main().Timer2->isActive());
    EXPECT_FALSE(main().Timer1->isActive());

    main().query()->setRequestLive(true);
    main().Timer2Timer();
    EXPECT_TRUE(main().Timer1->isActive());
    main().Timer1Timer();
    EXPECT_TRUE(main().lbRequest->isVisible());
    main().Timer2Timer();
    EXPECT_FALSE(main().lbRequest->isVisible());
    main().Timer1Timer();

    QTest::mouseClick(main().lbRequest, Qt::LeftButton);
    EXPECT_FALSE(main().Timer1->isActive());
    EXPECT_FALSE(main().Timer2->isActive());
    pump(50);
    EXPECT_TRUE(main().lbRequest->isVisible()); // stays until the next command
}

TEST_F(Keys, NoticeCycleRunsOnTheRealTimers) {
    main().query()->setRequestLive(true);
    main().Timer2->stop();
    main().Timer1->start();
    EXPECT_TRUE(QTest::qWaitFor([this] { return main().lbRequest->isVisible(); }, 2500));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !main().lbRequest->isVisible(); }, 4500));
}

TEST_F(Keys, SessionManagerOpensByKeyEvenWhileItsButtonIsHidden) {
    main().button(QStringLiteral("btcatap"))->hide();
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
    dlg().run([](QDialog& d) {
        EXPECT_EQ(frmSobre, static_cast<void*>(&d));
        EXPECT_EQ(d.parent(), FMain);
        return int(QDialog::Accepted);
    });
    keyIn(main().currentEditor(), Qt::Key_F1);
    EXPECT_EQ(dlg().askedOf(QStringLiteral("exec")).size(), 1);
    EXPECT_EQ(frmSobre, nullptr);
}
