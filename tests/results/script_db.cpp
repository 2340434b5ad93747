// What an execution did, said in the status bar, and texts of several
// statements run one after another, on the real PostgreSQL, SQLite and ODBC.
#include "resultsfixture.h"

#include "results/executionsummary.h"
#include "widgets/statuspanelbar.h"

#include <QDir>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <memory>

namespace {
// The elapsed time of every execution: the clock moves 37 ms a reading.
void stepClock(ExecuteCommand& command) {
    // The counter is held by a shared pointer so every copy of the lambda advances the same count,
    // and the post-increment makes the first reading start + 0 ms and the second start + 37 ms; an
    // execution that reads the clock twice therefore measures exactly 37 ms.
    auto readings = std::make_shared<int>(0);
    const QDateTime start = QDateTime::currentDateTime();
    // Each reading offsets one fixed start by 37 ms times the readings so far, so an elapsed time
    // depends only on how many readings lie between its two ends.
    command.setClock([=] { return start.addMSecs(37 * (*readings)++); });
}
} // namespace

// Adds helpers over ResultsDb that read what the tests check: the summary panel, the titles of the
// result tabs and the model behind a result page.
class ScriptDb : public ResultsDb {
protected:
    // Panel 8 of StatusBar1 is where the execution summary is written.
    QString summary() { return ui().StatusBar1->panelText(8); }
    // Lists every tab title of Dados in order, so a test can compare the two fixed pages plus one
    // "Resultado n" page per earlier result in a single comparison.
    QStringList pageTitles() {
        QStringList out;
        for (int i = 0; i < ui().Dados->count(); ++i)
            out << ui().Dados->tabText(i);
        return out;
    }
    // Takes the first QTableView under the page; a page with no grid gives nullptr, which is why
    // the tests assert non-null before reading from it.
    QAbstractItemModel* pageModel(int index) {
        auto* grid = ui().Dados->widget(index)->findChild<QTableView*>();
        return grid ? grid->model() : nullptr;
    }
};

// The word builders format counts with a dot between thousands and times with a decimal comma, so
// 1234567 becomes "1.234.567" and 62345 ms becomes "62,345 s". A false second argument says the
// rows were read only so far, and an affected count of -1 means there is no count at all.
TEST(ExecutionSummaryWords, CountsAndMillisecondsInPortuguese) {
    EXPECT_EQ(ExecutionSummary::resultWords(0, true), "nenhuma linha retornada");
    EXPECT_EQ(ExecutionSummary::resultWords(1, true), "1 linha retornada");
    EXPECT_EQ(ExecutionSummary::resultWords(1234567, true), "1.234.567 linhas retornadas");
    EXPECT_EQ(ExecutionSummary::resultWords(100, false), "100 linhas lidas até agora");
    EXPECT_EQ(ExecutionSummary::affectedWords(-1), "comando executado");
    EXPECT_EQ(ExecutionSummary::affectedWords(0), "nenhuma linha afetada");
    EXPECT_EQ(ExecutionSummary::affectedWords(1), "1 linha afetada");
    EXPECT_EQ(ExecutionSummary::affectedWords(80), "80 linhas afetadas");
    EXPECT_EQ(ExecutionSummary::elapsedWords(38), "0,038 s");
    EXPECT_EQ(ExecutionSummary::elapsedWords(62345), "62,345 s");
}

// With stepClock in place, every summary here must end in "em 0,037 s".
TEST_F(ScriptDb, EveryExecutionSaysWhatItDidAndTheTimeToTheMillisecond) {
    connectDirect();
    stepClock(probe().executeCommand());
    ASSERT_TRUE(execute(QStringLiteral("select * from %1").arg(table)));
    EXPECT_EQ(summary(), "3 linhas retornadas em 0,037 s");
    // The summary goes to the status bar, and the timer label keeps its idle text.
    EXPECT_EQ(ui().lblTimer->text(), "00:00:00") << "the timer label stays as it was";

    // A result read in part counts what it has, then the total at its end.
    ASSERT_TRUE(execute(QStringLiteral("select g from generate_series(1, 5000) g")));
    // Of the 5000 rows only 100 are read at first, so the summary counts them as read so far;
    // fetching to Last makes it state the full total, 5.000.
    EXPECT_EQ(summary(), "100 linhas lidas até agora em 0,037 s");
    ASSERT_TRUE(runCommand([this] { probe().query()->Last(); }));
    EXPECT_EQ(summary(), "5.000 linhas retornadas em 0,037 s");

    ASSERT_TRUE(execute(QStringLiteral("select * from %1 where id < 0").arg(table)));
    // At the start of the sentence the empty case is capitalised, unlike the lowercase words
    // resultWords gives.
    EXPECT_EQ(summary(), "Nenhuma linha retornada em 0,037 s");
    ASSERT_TRUE(execute(QStringLiteral("update %1 set nome = nome where id < 3").arg(table)));
    // "where id < 3" matches ids 1 and 2; the update changes no value, yet both rows still count
    // as affected.
    EXPECT_EQ(summary(), "2 linhas afetadas em 0,037 s");
    ASSERT_TRUE(execute(QStringLiteral("delete from %1 where id = 3").arg(table)));
    EXPECT_EQ(summary(), "1 linha afetada em 0,037 s");
    ASSERT_TRUE(execute(QStringLiteral("create temporary table x_%1 (a int)").arg(table)));
    // DDL reports no row count, so the -1 case's words are used.
    EXPECT_EQ(summary(), "Comando executado em 0,037 s");
    EXPECT_FALSE(execute(QStringLiteral("select 1/0")));
    // A failure gives the time elapsed until it happened, with no row words.
    EXPECT_EQ(summary(), "Falhou após 0,037 s");
    // A commit closes the result; the summary keeps what it returned.
    ASSERT_TRUE(execute(QStringLiteral("select * from %1").arg(table)));
    // Only 2 rows remain because the delete of id 3 earlier in this same session still holds.
    EXPECT_EQ(summary(), "2 linhas retornadas em 0,037 s");
    QTest::mouseClick(padlock(), Qt::LeftButton);
    EXPECT_FALSE(ui().DBGeral->InTransaction());
    // Committing closes the open result, but the summary is not rewritten.
    EXPECT_EQ(summary(), "2 linhas retornadas em 0,037 s");
}

TEST_F(ScriptDb, SeveralStatementsRunOneAfterAnotherEachResultOnItsPage) {
    connectDirect();
    stepClock(probe().executeCommand());
    // The trailing semicolon does not add an empty third statement; the summary below counts two.
    main().currentEditor()->setText(QStringLiteral("select 1 as um; select 2 as dois;"));
    // The shortcut is only delivered once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    QTest::keyClick(main().currentEditor(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(dlg().asked().isEmpty()) << dlg().asked().front().text.toStdString();
    // The last statement stays in the query, without its semicolon, and its result fills the main
    // grid.
    EXPECT_EQ(probe().query()->SQL(), "select 2 as dois");
    EXPECT_EQ(model().data(model().index(0, 0)).toString(), "2");
    // Each result before the last gets a page of its own, numbered from 1 after the two fixed
    // pages.
    EXPECT_EQ(pageTitles(), QStringList({"Dados", "Estrutura", "Resultado 1"}));
    ASSERT_NE(pageModel(2), nullptr);
    EXPECT_EQ(pageModel(2)->headerData(0, Qt::Horizontal).toString(), "um");
    EXPECT_EQ(pageModel(2)->data(pageModel(2)->index(0, 0)).toString(), "1");
    // The main data page stays current even though pages were added.
    EXPECT_EQ(ui().Dados->currentWidget(), ui().pgDados);
    // The structure page describes the last result, whose only column is "dois".
    EXPECT_EQ(structureColumn(0)[0], "dois");
    EXPECT_EQ(summary(),
              "2 comandos executados em 0,037 s: 1) 1 linha retornada; 2) 1 linha retornada");
    EXPECT_FALSE(ui().DBGeral->InTransaction()) << "SELECTs press no transaction";

    // Statements and results mixed: each along its own path; the last result is the grid's.
    ASSERT_TRUE(execute(QStringLiteral("update %1 set nome = 'x' where id = 1;\r\n"
                                       "select nome from %1 where id = 1;\r\n"
                                       "insert into %1 values (4, 'quatro', 4) returning id;\r\n"
                                       "delete from %1 where id > 1")
                            .arg(table)));
    // Only the select and the insert ... returning produce results, so there are two pages; the
    // update and the delete only report counts.
    EXPECT_EQ(pageTitles(), QStringList({"Dados", "Estrutura", "Resultado 1", "Resultado 2"}));
    EXPECT_EQ(pageModel(2)->data(pageModel(2)->index(0, 0)).toString(), "x");
    EXPECT_EQ(pageModel(3)->data(pageModel(3)->index(0, 0)).toString(), "4");
    // The last statement, a delete, leaves no open result in the grid.
    EXPECT_FALSE(probe().query()->Active());
    EXPECT_EQ(summary(), "4 comandos executados em 0,037 s: 1) 1 linha afetada; "
                         "2) 1 linha retornada; 3) 1 linha retornada; 4) 3 linhas afetadas");
    // The changes are still uncommitted, so a separate connection keeps seeing the original 3
    // rows.
    EXPECT_TRUE(padlock()->isChecked());
    EXPECT_EQ(onServer(QStringLiteral("select count(*) from %1").arg(table)), "3")
        << "nothing committed yet";

    // The next execution closes the earlier pages; a single statement is as before.
    ASSERT_TRUE(execute(QStringLiteral("select count(*) from %1;").arg(table)));
    // A new execution removes the previous Resultado pages, and a single statement runs exactly as
    // written, semicolon included.
    EXPECT_EQ(pageTitles(), QStringList({"Dados", "Estrutura"}));
    EXPECT_EQ(probe().query()->SQL(), QStringLiteral("select count(*) from %1;").arg(table));
    // Inside the still-open transaction only id 1 is left.
    EXPECT_EQ(model().data(model().index(0, 0)).toString(), "1");
    EXPECT_EQ(summary(), "1 linha retornada em 0,037 s");
    // The rollback undoes the whole script's changes.
    runCommand([this] { main().btRollbackClick(); });
}

// The third statement fails inside the transaction the first two opened:
// they stay in it, the padlock says so, and the failure's place is marked.
TEST_F(ScriptDb, AScriptStopsAtItsFirstFailureAndItsTransactionStaysOpen) {
    connectDirect();
    stepClock(probe().executeCommand());
    SqlEditor& editor = *main().currentEditor();
    // The third statement names a column that does not exist, so the run stops there and the
    // delete never reaches the server.
    EXPECT_FALSE(execute(QStringLiteral("insert into %1 values (4, 'quatro', 4);\r\n"
                                        "update %1 set nome = 'z' where id = 1;\r\n"
                                        "update %1 set nomee = 'y';\r\n"
                                        "delete from %1")
                             .arg(table)));
    ASSERT_EQ(errorsShown().size(), 1);
    EXPECT_TRUE(errorsShown()[0].contains(QStringLiteral("column \"nomee\"")))
        << errorsShown()[0].toStdString();
    EXPECT_TRUE(editor.hasErrorMark());
    // Block 2 is the third line, and the cursor lands on "nomee", just past "update <table> set ".
    EXPECT_EQ(editor.textCursor().blockNumber(), 2);
    EXPECT_EQ(editor.textCursor().positionInBlock(),
              int(QStringLiteral("update %1 set ").arg(table).size()));
    // The failed statement is named by its number, followed by what the earlier statements did.
    EXPECT_EQ(summary(), "Comando 3 falhou após 0,037 s; antes: 1) 1 linha afetada; "
                         "2) 1 linha afetada");
    EXPECT_FALSE(ui().lblTimer->isVisible());
    EXPECT_TRUE(padlock()->isChecked());
    EXPECT_TRUE(ui().DBGeral->InTransaction());
    // Another connection sees nothing while the transaction is open.
    EXPECT_EQ(onServer(QStringLiteral("select count(*) from %1").arg(table)), "3");
    QTest::mouseClick(padlock(), Qt::LeftButton); // commit what the first two did
    EXPECT_FALSE(ui().DBGeral->InTransaction());
    // After the commit, the insert has added a fourth row and no delete has removed any.
    EXPECT_EQ(onServer(QStringLiteral("select count(*) from %1").arg(table)), "4")
        << "the fourth statement never ran";
    EXPECT_EQ(onServer(QStringLiteral("select nome from %1 where id = 1").arg(table)), "z");
}

// The same through SQLite and ODBC; a trigger's body stays one statement.
TEST_F(ScriptDb, ScriptsThroughSqliteAndOdbc) {
    // The SQLite file is deleted first so that every run starts with an empty database.
    const QString path = QDir(exeDir()).filePath(QStringLiteral("script.db"));
    QFile::remove(path);
    useEveryDriver(path);
    frmlogin->setDatabaseKind(2);
    ui().DBGeral->setLogin(
        LoginParams::forAlias(QStringLiteral("LOCAL"), QStringLiteral("eu"), QString()));
    ui().DBGeral->setConnected(true);
    // The trigger body contains a semicolon inside begin … end, yet it counts as one statement,
    // which makes six in all.
    ASSERT_TRUE(execute(QStringLiteral("create table x (a integer, b text);\r\n"
                                       "create table log (n integer);\r\n"
                                       "create trigger tx after insert on x begin "
                                       "insert into log values (new.a); end;\r\n"
                                       "insert into x values (1, 'um'), (2, 'dois');\r\n"
                                       "select * from log;\r\nselect b from x order by a")));
    // Only the start is compared because no stepped clock is installed here, so the elapsed time
    // varies.
    EXPECT_EQ(summary().left(22), "6 comandos executados ") << summary().toStdString();
    // The first select, which shows the two log rows the trigger wrote, gets its own page; the
    // second select fills the grid, ordered by a.
    EXPECT_EQ(pageTitles(), QStringList({"Dados", "Estrutura", "Resultado 1"}));
    EXPECT_EQ(pageModel(2)->rowCount(), 2);
    EXPECT_EQ(model().data(model().index(1, 0)).toString(), "dois");
    // The transaction is committed before the connection closes.
    QTest::mouseClick(padlock(), Qt::LeftButton);
    closeMainConnection();

    frmlogin->setDatabaseKind(1);
    ui().DBGeral->setLogin(LoginParams::forAlias(QStringLiteral("PGODBC"), pg.user, pg.password));
    ui().DBGeral->setConnected(true);
    EXPECT_FALSE(execute(QStringLiteral("update %1 set nome = 'o' where id = 2;\r\n"
                                        "select nome from %1 where id = 2;\r\n"
                                        "select 1/0")
                             .arg(table)));
    ASSERT_EQ(errorsShown().size(), 1);
    EXPECT_TRUE(errorsShown()[0].contains(QStringLiteral("division by zero")));
    EXPECT_TRUE(ui().DBGeral->InTransaction());
    EXPECT_TRUE(padlock()->isChecked());
    // The select that ran before the division by zero keeps its page, showing the updated value
    // seen inside the transaction.
    EXPECT_EQ(pageModel(2)->data(pageModel(2)->index(0, 0)).toString(), "o");
    runCommand([this] { main().btRollbackClick(); });
    // After the rollback, the server has its original name for id 2 again.
    EXPECT_EQ(onServer(QStringLiteral("select nome from %1 where id = 2").arg(table)), "Beta");
}
