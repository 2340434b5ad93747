// The result grid and the record navigator over the engine's query: editing
// a live result inside the transaction, read-only browsing, rows fetched as
// the grid scrolls.
#include "resultsfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace {
// Reads only the enabled state of a navigator button, so a test can check which buttons a state
// allows without clicking any of them.
bool enabled(TFMainComponents& m, DBNavigator::Button b) {
    return m.DBNavigator1->button(b)->isEnabled();
}
} // namespace

// Adds helpers to the results fixture that drive the grid and the navigator through real widget
// events. The edits land in the fixture's table, which is read back with nomeOnServer after a
// commit.
class GridDb : public ResultsDb {
protected:
    void click(DBNavigator::Button b) {
        // A real mouse click goes through the button as a user's click does, so it only acts when
        // the navigator has left that button enabled.
        QTest::mouseClick(ui().DBNavigator1->button(b), Qt::LeftButton);
    }
    // Types into a cell as the user does: the editor opens, takes the text, Enter.
    void typeInto(int row, int column, const QString& text) {
        const QModelIndex at = model().index(row, column);
        ui().gd_dados->setFocus();
        ui().gd_dados->setCurrentIndex(at);
        ui().gd_dados->edit(at);
        // The editor that edit() opened is looked up through indexWidget. If none opened, the
        // ASSERT returns from this helper only, and the calling test goes on.
        auto* editor = qobject_cast<QLineEdit*>(ui().gd_dados->indexWidget(at));
        ASSERT_NE(editor, nullptr);
        // Selecting all makes the typed text replace the cell's value instead of being added to
        // it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    QString nomeOnServer(int id) {
        // coalesce turns NULL into '<null>', so a NULL name is not taken for an empty one. The
        // tests expect the old value here until the padlock commits, so this read does not see
        // changes still open in the grid's transaction.
        return onServer(QStringLiteral("select coalesce(nome, '<null>') from %1 where id = %2")
                            .arg(table)
                            .arg(id));
    }
    void openLive(const QString& sql) {
        // Kind and live mode are set before execute, as in every test that edits, so the query
        // opens as a modifiable one; CanModify is then asserted so a later edit cannot fail
        // silently.
        frmlogin->setDatabaseKind(1);
        liveButton()->setChecked(true);
        ASSERT_TRUE(execute(sql));
        ASSERT_TRUE(probe().query()->CanModify());
    }
};

TEST_F(GridDb, LiveEditThroughTheGridAndNavigatorIsPostedInTheTransactionAndCommitted) {
    connectDirect();
    openLive(QStringLiteral("select nome, id from %1 order by id").arg(table));
    TFMainComponents& m = ui();
    // Opening a live result leaves the padlock checked and the connection inside a transaction
    // that the later edits share.
    EXPECT_TRUE(padlock()->isChecked());
    EXPECT_TRUE(m.DBGeral->InTransaction());
    // Browsing a live result: change buttons on, post and cancel off, at the first record.
    EXPECT_FALSE(enabled(m, DBNavigator::nbFirst));
    EXPECT_FALSE(enabled(m, DBNavigator::nbPrior));
    EXPECT_TRUE(enabled(m, DBNavigator::nbNext));
    EXPECT_TRUE(enabled(m, DBNavigator::nbLast));
    EXPECT_TRUE(enabled(m, DBNavigator::nbInsert));
    EXPECT_TRUE(enabled(m, DBNavigator::nbDelete));
    EXPECT_TRUE(enabled(m, DBNavigator::nbEdit));
    EXPECT_FALSE(enabled(m, DBNavigator::nbPost));
    EXPECT_FALSE(enabled(m, DBNavigator::nbCancel));
    EXPECT_TRUE(enabled(m, DBNavigator::nbSetBookmark));
    EXPECT_FALSE(enabled(m, DBNavigator::nbGotoBookmark));

    // Ordered by id, row 1 is the record with id 2, whose nome is "Beta"; column 0 is nome in this
    // select.
    typeInto(1, 0, QStringLiteral("mudado"));
    // Enter went on to the next cell of the same record; the record is being edited.
    EXPECT_EQ(m.gd_dados->currentIndex(), model().index(1, 1));
    EXPECT_EQ(probe().query()->State(), dsEdit);
    // The row header marks the record being edited with "I".
    EXPECT_EQ(model().headerData(1, Qt::Vertical).toString(), "I");
    EXPECT_TRUE(enabled(m, DBNavigator::nbPost));
    EXPECT_TRUE(enabled(m, DBNavigator::nbCancel));
    EXPECT_FALSE(enabled(m, DBNavigator::nbEdit));
    // Nothing has been posted yet, so the server still holds the old name.
    EXPECT_EQ(nomeOnServer(2), "Beta");

    click(DBNavigator::nbPost);
    EXPECT_EQ(probe().query()->State(), dsBrowse);
    EXPECT_EQ(model().data(model().index(1, 0)).toString(), "mudado");
    EXPECT_EQ(nomeOnServer(2), "Beta") << "posted inside the open transaction, not yet committed";
    // The post is wrapped in a savepoint inside the open transaction, which the statement log
    // shows.
    EXPECT_TRUE(logged().contains(QStringLiteral("SAVEPOINT vantelo_post")));

    // Clicking the checked padlock commits. The query closes and the grid empties, so every move
    // and change button goes off.
    QTest::mouseClick(padlock(), Qt::LeftButton); // commit
    EXPECT_FALSE(m.DBGeral->InTransaction());
    EXPECT_EQ(nomeOnServer(2), "mudado");
    EXPECT_FALSE(probe().query()->Active());
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_FALSE(enabled(m, DBNavigator::nbNext));
    EXPECT_FALSE(enabled(m, DBNavigator::nbInsert));
    // A successful commit asks the user nothing.
    EXPECT_TRUE(dlg().asked().isEmpty());
}

// An editor opened and confirmed without typing changes nothing: a NULL stays
// NULL and a binary value is not replaced by the text the cell shows.
TEST_F(GridDb, ACellConfirmedUnchangedKeepsNullAndBinaryValues) {
    // A bytea column is added and filled only for id 3, so row 2 has a NULL valor next to a binary
    // foto.
    onServer(QStringLiteral("ALTER TABLE %1 ADD COLUMN foto bytea").arg(table));
    onServer(QStringLiteral("UPDATE %1 SET foto = '\\x00ff' WHERE id = 3").arg(table));
    connectDirect();
    openLive(QStringLiteral("select id, nome, valor, foto from %1 order by id").arg(table));
    // Opens the editor and confirms it with Enter without selecting or typing, unlike typeInto.
    const auto confirmUnchanged = [&](int row, int column) {
        const QModelIndex at = model().index(row, column);
        ui().gd_dados->setFocus();
        ui().gd_dados->setCurrentIndex(at);
        ui().gd_dados->edit(at);
        auto* editor = qobject_cast<QLineEdit*>(ui().gd_dados->indexWidget(at));
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    confirmUnchanged(2, 2); // valor is NULL
    confirmUnchanged(2, 3); // foto is binary
    // Neither confirmation marked the record as changed, although the editor showed text for a
    // NULL and for a binary value.
    EXPECT_FALSE(probe().query()->Modified());
    // A real change to nome on the same record makes the post write the whole row. The server read
    // then shows whether valor and foto came through unchanged.
    typeInto(2, 1, QStringLiteral("gama2"));
    click(DBNavigator::nbPost);
    QTest::mouseClick(padlock(), Qt::LeftButton); // commit
    EXPECT_EQ(onServer(QStringLiteral("select coalesce(valor::text, '<null>') || '|' || "
                                      "encode(foto, 'hex') || '|' || nome from %1 where id = 3")
                           .arg(table)),
              QStringLiteral("<null>|00ff|gama2"));
    EXPECT_TRUE(dlg().asked().isEmpty());
}

TEST_F(GridDb, RunningNewTextPostsWhatIsTypedInTheOpenCellFirst) {
    connectDirect();
    openLive(QStringLiteral("select id, nome from %1 order by id").arg(table));
    const QModelIndex at = model().index(0, 1);
    ui().gd_dados->setFocus();
    ui().gd_dados->setCurrentIndex(at);
    ui().gd_dados->edit(at);
    auto* editor = qobject_cast<QLineEdit*>(ui().gd_dados->indexWidget(at));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // The editor stays open with the new text and is never confirmed.
    QTest::keyClicks(editor, QStringLiteral("digitado")); // no Enter
    // Running another statement replaces the result. The text still in the open editor must be
    // posted before that, or the commit finds nothing to write.
    ASSERT_TRUE(execute(QStringLiteral("select 1")));
    QTest::mouseClick(padlock(), Qt::LeftButton); // commit
    EXPECT_EQ(nomeOnServer(1), "digitado");
}

TEST_F(GridDb, InsertAndDeleteThroughTheNavigator) {
    connectDirect();
    openLive(QStringLiteral("select id, nome from %1 order by id").arg(table));
    TFMainComponents& m = ui();
    // The table has three records, so Last lands on row 2 and Next goes off.
    click(DBNavigator::nbLast);
    EXPECT_EQ(m.gd_dados->currentIndex().row(), 2);
    EXPECT_FALSE(enabled(m, DBNavigator::nbNext));

    click(DBNavigator::nbInsert);
    // Insert adds a fourth row. The test takes its position from the query's current row, and the
    // grid follows it there.
    EXPECT_EQ(probe().query()->State(), dsInsert);
    EXPECT_EQ(model().rowCount(), 4);
    const int row = probe().query()->currentRow();
    EXPECT_EQ(m.gd_dados->currentIndex().row(), row);
    // Typing the key 9 and pressing Enter moves on to the nome cell of the same new record.
    typeInto(row, 0, QStringLiteral("9"));
    EXPECT_EQ(m.gd_dados->currentIndex(), model().index(row, 1));
    typeInto(row, 1, QStringLiteral("novo"));
    click(DBNavigator::nbPost);
    EXPECT_EQ(probe().query()->State(), dsBrowse);

    // Delete the first record; the question is answered Cancel first, then OK.
    click(DBNavigator::nbFirst);
    // The answer is queued before the click that asks. With Cancel the record stays, so there are
    // still four rows.
    dlg().answer(mrCancel);
    click(DBNavigator::nbDelete);
    EXPECT_EQ(model().rowCount(), 4);
    dlg().answer(mrOk);
    click(DBNavigator::nbDelete);
    EXPECT_EQ(model().rowCount(), 3);
    // After the delete, the first row is the record with id 2.
    EXPECT_EQ(model().data(model().index(0, 0)).toString(), "2");
    const auto asked = dlg().askedOf(QStringLiteral("messageDlg"));
    // Both delete clicks asked the same question: the cancelled one and the confirmed one.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, "Excluir o registro?");
    EXPECT_EQ(asked[0].caption, "Confirmação");

    QTest::mouseClick(padlock(), Qt::LeftButton); // commit
    // After the commit, the inserted record and the deletion are both on the server.
    EXPECT_EQ(nomeOnServer(9), "novo");
    EXPECT_EQ(onServer(QStringLiteral("select count(*) from %1 where id = 1").arg(table)), "0");
}

TEST_F(GridDb, AFailedPostKeepsTheRecordAndShowsTheServersMessage) {
    connectDirect();
    openLive(QStringLiteral("select id, nome from %1 order by id").arg(table));
    // Record 2 exists, so changing the first record's id to 2 breaks the key.
    typeInto(0, 0, QStringLiteral("2")); // the key of the next record
    EXPECT_EQ(probe().query()->State(), dsEdit);
    // Moving to another record posts, which the server refuses.
    ui().gd_dados->setCurrentIndex(model().index(2, 0));
    ASSERT_EQ(errorsShown().size(), 1);
    EXPECT_TRUE(errorsShown()[0].contains(QStringLiteral("duplicate key")))
        << errorsShown()[0].toStdString();
    EXPECT_EQ(probe().query()->currentRow(), 0);
    EXPECT_EQ(probe().query()->State(), dsEdit);
    // The grid goes back to row 0 only after queued events run, so it is checked after pump.
    pump();
    EXPECT_EQ(ui().gd_dados->currentIndex().row(), 0);
    // Escape gives the change up; the transaction is still usable.
    QTest::keyClick(ui().gd_dados, Qt::Key_Escape);
    EXPECT_EQ(probe().query()->State(), dsBrowse);
    // Escape restored the record's id of 1.
    EXPECT_EQ(model().data(model().index(0, 0)).toString(), "1");
    // The same transaction still accepts a later edit and its commit.
    typeInto(0, 1, QStringLiteral("depois"));
    click(DBNavigator::nbPost);
    QTest::mouseClick(padlock(), Qt::LeftButton);
    EXPECT_EQ(nomeOnServer(1), "depois");
}

TEST_F(GridDb, ReadOnlyResultBrowsesButNeverEdits) {
    connectDirect();
    // Without live mode the result is read-only.
    ASSERT_TRUE(execute(QStringLiteral("select id, nome from %1 order by id").arg(table)));
    TFMainComponents& m = ui();
    for (auto b : {DBNavigator::nbInsert, DBNavigator::nbDelete, DBNavigator::nbEdit,
                   DBNavigator::nbPost, DBNavigator::nbCancel})
        EXPECT_FALSE(enabled(m, b)) << b;
    const QModelIndex at = model().index(0, 1);
    // The model refuses edits, so edit() opens no editor and the query stays in browse mode.
    EXPECT_FALSE(model().flags(at) & Qt::ItemIsEditable);
    m.gd_dados->setCurrentIndex(at);
    m.gd_dados->edit(at);
    EXPECT_EQ(m.gd_dados->indexWidget(at), nullptr);
    EXPECT_EQ(probe().query()->State(), dsBrowse);

    click(DBNavigator::nbNext);
    EXPECT_EQ(probe().query()->currentRow(), 1);
    // Next keeps the column the grid was on, column 1.
    EXPECT_EQ(m.gd_dados->currentIndex(), model().index(1, 1));
    EXPECT_TRUE(enabled(m, DBNavigator::nbPrior));
    click(DBNavigator::nbSetBookmark);
    // With three rows, Next Page from row 1 stops at the last row, 2, which turns Next and Last
    // off.
    click(DBNavigator::nbNextPage);
    EXPECT_EQ(probe().query()->currentRow(), 2);
    EXPECT_FALSE(enabled(m, DBNavigator::nbNext));
    EXPECT_FALSE(enabled(m, DBNavigator::nbLast));
    // The bookmark set on row 1 enables Goto Bookmark.
    EXPECT_TRUE(enabled(m, DBNavigator::nbGotoBookmark));
    click(DBNavigator::nbGotoBookmark);
    EXPECT_EQ(probe().query()->currentRow(), 1);
    // Prior Page from row 1 stops at row 0, which turns First off.
    click(DBNavigator::nbPriorPage);
    EXPECT_EQ(probe().query()->currentRow(), 0);
    EXPECT_FALSE(enabled(m, DBNavigator::nbFirst));

    // Enter moves along the cells and on to the next record.
    m.gd_dados->setFocus();
    m.gd_dados->setCurrentIndex(model().index(0, 0));
    QTest::keyClick(m.gd_dados, Qt::Key_Return);
    EXPECT_EQ(m.gd_dados->currentIndex(), model().index(0, 1));
    // Key_Enter, the keypad key, acts as Return does. From the last column it wraps to column 0 of
    // the next record and moves the query with it.
    QTest::keyClick(m.gd_dados, Qt::Key_Enter);
    EXPECT_EQ(m.gd_dados->currentIndex(), model().index(1, 0));
    EXPECT_EQ(probe().query()->currentRow(), 1);
    EXPECT_TRUE(dlg().asked().isEmpty());
}

TEST_F(GridDb, AHugeResultShowsItsFirstScreenAndFetchesAsTheGridScrolls) {
    connectDirect();
    ASSERT_TRUE(
        execute(QStringLiteral("select g, md5(g::text) from generate_series(1, 2000000) g")));
    pump();
    // Two million rows are not all read: the first batch holds more than a screen and far fewer
    // than the total.
    const int first = model().rowCount();
    EXPECT_GT(first, 10);
    EXPECT_LT(first, 5000);
    EXPECT_TRUE(model().canFetchMore(QModelIndex()));
    // Export is offered while more rows remain unread.
    EXPECT_TRUE(exportEnabled());
    QScrollBar* bar = ui().gd_dados->verticalScrollBar();
    // Scrolling to the bottom makes the grid fetch more rows, but only a bounded batch, so the
    // count stays under 20000.
    bar->setValue(bar->maximum());
    pump();
    EXPECT_GT(model().rowCount(), first);
    EXPECT_LT(model().rowCount(), 20000);
    // g starts at 1, so row index first holds first + 1. For example, with 100 rows read the new
    // row 100 holds 101, so the fetch went on without a gap.
    EXPECT_EQ(model().data(model().index(first, 0)).toString(), QString::number(first + 1));
}

TEST_F(GridDb, CtrlEndReachesTheLastRecordAndCtrlHomeTheFirst) {
    connectDirect();
    ASSERT_TRUE(execute(QStringLiteral("select g, md5(g::text) from generate_series(1, 20000) g")));
    pump();
    // Only part of the 20000 rows is read, so Ctrl+End has to read the rest to reach the last
    // record.
    ASSERT_LT(model().rowCount(), 20000); // only the first rows are fetched
    QTableView* grid = ui().gd_dados;
    grid->setFocus();
    grid->setCurrentIndex(model().index(3, 1));
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(probe().query()->currentRow(), 19999);
    EXPECT_EQ(grid->currentIndex(), model().index(19999, 1)); // the column stays
    // The last row, index 19999, holds g = 20000.
    EXPECT_EQ(model().data(model().index(19999, 0)).toString(), "20000");
    EXPECT_FALSE(ui().DBNavigator1->button(DBNavigator::nbLast)->isEnabled());
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(probe().query()->currentRow(), 0);
    EXPECT_EQ(grid->currentIndex(), model().index(0, 1));
    // Without Ctrl, End stays in the record: its last column.
    grid->setCurrentIndex(model().index(0, 0));
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_EQ(grid->currentIndex(), model().index(0, 1));
    EXPECT_EQ(probe().query()->currentRow(), 0);
    EXPECT_TRUE(dlg().asked().isEmpty());
}

TEST_F(GridDb, CtrlTabInTheGridGoesToTheNextEditorTab) {
    connectDirect();
    // The new-editor command opens a second tab and makes it current. Selecting page 0 then brings
    // the first editor back, so the two pointers differ.
    runCommand([this] { main().btNovoClick(); });
    SqlEditor* second = main().currentEditor();
    ui().Pages->setCurrentIndex(0);
    SqlEditor* first = main().currentEditor();
    ASSERT_NE(first, second);
    ASSERT_TRUE(execute(QStringLiteral("select id from %1").arg(table)));
    ui().gd_dados->setFocus();
    // Ctrl+Tab is taken by the tabs, not by the grid's own cell movement, even while the grid has
    // focus.
    QTest::keyClick(ui().gd_dados, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(main().currentEditor(), second);
}
