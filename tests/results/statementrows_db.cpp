// Rows from every statement that returns them, the statement under the
// cursor (Ctrl+Enter) and the place of a server's error in the editor, on
// the real PostgreSQL.
#include "resultsfixture.h"

#include "engine/engineerror.h"
#include "widgets/statuspanelbar.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Puts the cursor at the first occurrence of marker in the editor.
void placeCursor(SqlEditor& editor, const QString& marker) {
    // Builds a cursor on the editor's document at the marker's first index in the plain text.
    QTextCursor cursor(editor.document());
    cursor.setPosition(int(editor.toPlainText().indexOf(marker)));
    editor.setTextCursor(cursor);
}

} // namespace

// Each text returns rows without being a plain SELECT, so each must open a read-only result and
// hold a transaction open.
TEST_F(ResultsDb, EveryStatementThatReturnsRowsShowsThemInsideTheTransaction) {
    connectDirect();
    const QStringList texts = {
        QStringLiteral("with x as (select 7 as n) select * from x"),
        QStringLiteral("values (1, 'um'), (2, 'dois')"),
        QStringLiteral("table %1").arg(table),
        QStringLiteral("show search_path"),
        QStringLiteral("explain select * from %1").arg(table),
        QStringLiteral("(select 1)"),
        QStringLiteral("-- lista\r\nselect 1 as um"),
        QStringLiteral("/* x */ select count(*) from %1").arg(table),
        QStringLiteral("update %1 set nome = upper(nome) where id = 2 returning id, nome")
            .arg(table),
    };
    for (const QString& sql : texts) {
        SCOPED_TRACE(sql.toStdString());
        ASSERT_TRUE(execute(sql)) << errorsShown().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(probe().query()->Active());
        EXPECT_GT(model().rowCount(), 0);
        EXPECT_FALSE(structureColumn(0).isEmpty());
        EXPECT_TRUE(exportEnabled());
        // A result from these forms cannot be edited in the grid.
        EXPECT_FALSE(probe().query()->CanModify());
        EXPECT_TRUE(padlock()->isChecked()) << "not a plain SELECT: the transaction is pressed";
        EXPECT_TRUE(ui().DBGeral->InTransaction());
    }
    // The server receives the show statement only once, even though it is described before it
    // runs.
    EXPECT_EQ(timesReceived(QStringLiteral("show search_path")), 1) << "described, then run once";
    // The last text, update ... returning id, nome, left upper("Beta") in column 1.
    EXPECT_EQ(model().data(model().index(0, 1)).toString(), "BETA");
    // A separate session still reads the old value until the commit.
    EXPECT_EQ(onServer(QStringLiteral("select nome from %1 where id = 2").arg(table)), "Beta")
        << "the update waits for the commit";

    // A plain statement runs as before; of several, the last result is the grid's.
    ASSERT_TRUE(execute(QStringLiteral("update %1 set valor = 3 where id = 3").arg(table)));
    // An update without returning leaves no open result, so export turns off.
    EXPECT_FALSE(probe().query()->Active());
    EXPECT_TRUE(exportDisabled());
    ASSERT_TRUE(
        execute(QStringLiteral("update %1 set valor = 4 where id = 3; select 1").arg(table)))
        << errorsShown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(probe().query()->Active());
    // Of the two statements, the last one's result is the one in the grid.
    EXPECT_EQ(probe().query()->SQL(), "select 1");
    EXPECT_TRUE(dlg().asked().isEmpty());
}

TEST_F(ResultsDb, DeletingWithKeepsThePadlockDownAndDeletesOnlyAtTheCommit) {
    connectDirect();
    // The delete inside the WITH clause returns the rows it removes, so this runs as a query and
    // also changes data.
    const QString sql =
        QStringLiteral("WITH d AS (DELETE FROM %1 WHERE id >= 2 RETURNING *) SELECT id, nome FROM "
                       "d ORDER BY id")
            .arg(table);
    ASSERT_TRUE(execute(sql));
    // Ids 2 and 3 are returned, and the second of them is "gama".
    EXPECT_EQ(model().rowCount(), 2);
    EXPECT_EQ(model().data(model().index(1, 1)).toString(), "gama");
    EXPECT_TRUE(padlock()->isChecked());
    EXPECT_EQ(padlock()->property("imageIndex").toInt(), 2);
    // Until the commit, the rows are still present for other sessions.
    EXPECT_EQ(onServer(QStringLiteral("select count(*) from %1").arg(table)), "3");

    QTest::mouseClick(padlock(), Qt::LeftButton); // commit
    EXPECT_FALSE(ui().DBGeral->InTransaction());
    // After the commit, only id 1 remains.
    EXPECT_EQ(onServer(QStringLiteral("select count(*) from %1").arg(table)), "1");
}

TEST_F(ResultsDb, CtrlEnterRunsTheStatementUnderTheCursorOrTheSelection) {
    connectDirect();
    SqlEditor& editor = *main().currentEditor();
    // A semicolon inside a string literal and another inside a line comment do not end the second
    // statement.
    editor.setText(QStringLiteral("select 1 as primeiro;\r\n"
                                  "select 'a;b' as segundo -- ; não separa\r\n"
                                  "  , 2 as dois;\r\n"
                                  "select 3 as terceiro;"));
    placeCursor(editor, QStringLiteral("as segundo"));
    main().activateWindow();
    // Key events reach the editor only after its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    editor.setFocus();
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ControlModifier);

    const QString second = QStringLiteral("select 'a;b' as segundo -- ; não separa\r\n"
                                          "  , 2 as dois");
    EXPECT_EQ(timesReceived(QStringLiteral("select 1 as primeiro")), 0);
    EXPECT_EQ(timesReceived(QStringLiteral("select 3 as terceiro")), 0);
    // The statement runs without its closing semicolon, and the line break inside it is kept.
    EXPECT_EQ(probe().query()->SQL(), second);
    ASSERT_TRUE(probe().query()->Active());
    EXPECT_EQ(structureColumn(0), QStringList({"segundo", "dois"}));
    EXPECT_EQ(model().data(model().index(0, 0)).toString(), "a;b");
    // Ctrl+Return added no line, so the text still has exactly three line breaks.
    EXPECT_EQ(editor.toPlainText().count(QLatin1Char('\n')), 3) << "the key typed no line";

    // The selection wins over the statement; Ctrl+E still runs the whole text.
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(int(editor.toPlainText().indexOf(QStringLiteral("select 3"))));
    cursor.setPosition(int(editor.toPlainText().indexOf(QStringLiteral(" as terceiro"))),
                       QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    // A selection of just "select 3" runs on its own, so its column gets the server's default
    // name; the keypad Enter behaves the same as Return.
    QTest::keyClick(&editor, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(probe().query()->SQL(), "select 3");
    EXPECT_EQ(structureColumn(0), QStringList({"?column?"}));

    // A selection over several lines keeps its line breaks: the comment ends
    // where its line does.
    cursor.setPosition(int(editor.toPlainText().indexOf(QStringLiteral("select 'a;b'"))));
    // The selection stops before " as dois", so the second column is unnamed; because the line
    // break is kept, the comment ends at its line and ", 2" is still part of the statement.
    cursor.setPosition(int(editor.toPlainText().indexOf(QStringLiteral(" as dois"))),
                       QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(structureColumn(0), QStringList({"segundo", "?column?"}));
    // QTextCursor writes line breaks in selections as U+2029, and none of them reach the server.
    EXPECT_FALSE(probe().query()->SQL().contains(QChar::ParagraphSeparator));

    EXPECT_TRUE(dlg().asked().isEmpty());
    QTest::keyClick(&editor, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(errorsShown().isEmpty()) << "Ctrl+E runs the three statements one by one";
    EXPECT_EQ(probe().query()->SQL(), "select 3 as terceiro");
    // Ctrl+E runs all three statements; the two earlier results each get a page, which makes four
    // tabs.
    EXPECT_EQ(ui().Dados->count(), 4) << "two earlier results on pages of their own";

    // The tab menu's item does the same.
    placeCursor(editor, QStringLiteral("select 1"));
    // The action is looked up by its object name in the tab menu.
    QAction* item = ui().PopupMenu3->findChild<QAction*>(QStringLiteral("ExecutarComando1"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "E&xecutar Comando");
    item->trigger();
    EXPECT_EQ(probe().query()->SQL(), "select 1 as primeiro");
}

TEST_F(ResultsDb, SyntaxErrorInTheThirdLineMarksItsPlaceUntilTheNextEdit) {
    connectDirect();
    SqlEditor& editor = *main().currentEditor();
    EXPECT_FALSE(execute(QStringLiteral("\r\n  select id,\r\n    nome\r\n  frmo %1").arg(table)));
    ASSERT_EQ(errorsShown().size(), 1);
    EXPECT_TRUE(errorsShown()[0].contains(QStringLiteral("LINE 3:")))
        << errorsShown()[0].toStdString();
    const QTextCursor cursor = editor.textCursor();
    EXPECT_EQ(cursor.blockNumber(), 3);
    EXPECT_EQ(cursor.positionInBlock(), 7) << "at the word after frmo";
    EXPECT_TRUE(editor.hasErrorMark());
    QTest::keyClick(&editor, Qt::Key_X);
    // Any edit clears the mark.
    EXPECT_FALSE(editor.hasErrorMark());

    // Under the cursor: the place counts from where the statement starts.
    editor.setText(QStringLiteral("select 1;\r\nselect 2;\r\nselect\r\n 1 +;\r\nselect 4;"));
    placeCursor(editor, QStringLiteral(" 1 +"));
    EXPECT_FALSE(runCommand([this] { main().ExecutaComandoClick(); }));
    EXPECT_EQ(editor.textCursor().blockNumber(), 3);
    EXPECT_EQ(editor.textCursor().positionInBlock(), 4);
    EXPECT_TRUE(editor.hasErrorMark());
}

// The cursor right after a statement's semicolon (blanks or a comment
// between, on that line) runs that statement, not the next.
TEST_F(ResultsDb, CtrlEnterAfterASemicolonRunsTheStatementItEnds) {
    connectDirect();
    SqlEditor& editor = *main().currentEditor();
    main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    editor.setFocus();
    const struct {
        QString text;
        QString marker; // the cursor goes before it
        QString runs;
    } cases[] = {
        {"select 1;\r\nselect 2 as dois;\r\nselect 3;", "\nselect 3", "select 2 as dois"},
        {"select 1;\r\nselect 2 as dois;  -- fim\r\nselect 3;", "\nselect 3", "select 2 as dois"},
        {"select 1;\r\nselect 2 as dois;\r\nselect 3;", "select 3", "select 3"},
        {"select 1;\r\nselect 2 as dois;", "", "select 2 as dois"}, // the text's end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        editor.setText(c.text);
        QTextCursor cursor(editor.document());
        const QString plain = editor.toPlainText();
        // An empty marker puts the cursor at the end of the text.
        cursor.setPosition(int(c.marker.isEmpty() ? plain.size() : plain.indexOf(c.marker)));
        // In the first two cases the cursor sits after "select 2 as dois;" (in the second, also
        // after a comment on that line), and that statement runs rather than the next.
        editor.setTextCursor(cursor);
        QTest::keyClick(&editor, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_TRUE(errorsShown().isEmpty());
        EXPECT_EQ(probe().query()->SQL(), c.runs);
    }
}

// Logged in as "Outros" to a PostgreSQL alias, the text reads as the server
// writes it: a dollar-quoted body keeps its semicolons.
TEST_F(ResultsDb, AnOutrosLoginReadsTheTextAsItsServerDoes) {
    frmlogin->setDatabaseKind(2);
    connectDirect();
    // A unique suffix keeps runs from clashing over a function that already exists.
    const QString function = QStringLiteral("f_") + uniqueSuffix();
    const QString create =
        QStringLiteral("create function %1() returns int language plpgsql as $$ begin return 1; "
                       "end $$")
            .arg(function);
    SqlEditor& editor = *main().currentEditor();
    editor.setText(create + QStringLiteral(";\r\nselect 2 as dois;"));
    // The cursor is inside the dollar-quoted body, and the statement extends through "end $$"
    // despite the semicolon inside it.
    placeCursor(editor, QStringLiteral("return 1"));
    EXPECT_TRUE(runCommand([this] { main().ExecutaComandoClick(); }))
        << errorsShown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(probe().query()->SQL(), create);
    // The rollback removes the function so the next execution can create it again.
    runCommand([this] { main().btRollbackClick(); });

    EXPECT_TRUE(execute(editor.text())) << errorsShown().join(QLatin1Char('\n')).toStdString();
    const QString summary = ui().StatusBar1->panelText(8);
    // Only the start is compared because the clock is not stepped in this test.
    EXPECT_EQ(summary.left(22), "2 comandos executados ") << summary.toStdString();
    EXPECT_EQ(model().data(model().index(0, 0)).toString(), "2");
    runCommand([this] { main().btRollbackClick(); });
}

// SQLite tells where its statement went wrong, counted in UTF-8 bytes: the
// editor marks that character.
TEST_F(ResultsDb, ASqliteErrorMarksItsPlace) {
    const QString path = QDir(exeDir()).filePath(QStringLiteral("errorplace.db"));
    QFile::remove(path);
    useEveryDriver(path);
    frmlogin->setDatabaseKind(2);
    ui().DBGeral->setLogin(
        LoginParams::forAlias(QStringLiteral("LOCAL"), QStringLiteral("eu"), QString()));
    ui().DBGeral->setConnected(true);
    SqlEditor& editor = *main().currentEditor();
    // The first line is empty, so "  * frmo x" is block 2; SQLite's byte offset counts the two
    // 2-byte letters of 'ação', and converting it back to characters gives position 4, the start
    // of "frmo".
    EXPECT_FALSE(execute(QStringLiteral("\r\nselect 'ação',\r\n  * frmo x")));
    ASSERT_EQ(errorsShown().size(), 1);
    EXPECT_EQ(editor.textCursor().blockNumber(), 2);
    EXPECT_EQ(editor.textCursor().positionInBlock(), 4) << "at frmo";
    EXPECT_TRUE(editor.hasErrorMark());
    QFile::remove(path);
}
