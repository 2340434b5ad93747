// The result grid's sorting, filter, find, copy, NULL shade, column fit and
// value viewer, through PostgreSQL (libpq and ODBC) and SQLite.
#include "resultsfixture.h"

#include "results/gridtools.h"
#include "results/resultgrid.h"
#include "results/valueviewer.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class GridToolsDb : public ResultsDb {
protected:
    QHeaderView& header() { return *ui().gd_dados->horizontalHeader(); }
    void clickTitle(int column) {
        // The click lands 4 pixels inside the title's left side, clear of the edge between titles,
        // which resizes instead of sorting.
        QTest::mouseClick(header().viewport(), Qt::LeftButton, {},
                          QPoint(header().sectionViewportPosition(column) + 4, 4));
    }
    QStringList columnShown(int column) {
        QStringList out;
        for (int r = 0; r < model().rowCount(); ++r) {
            const QModelIndex at = model().index(r, column);
            // A NULL shows the same empty text as an empty string, so it is told apart by its
            // "NULL" tooltip.
            out << (at.data(Qt::ToolTipRole).toString() == "NULL" ? QStringLiteral("<null>")
                                                                  : at.data().toString());
        }
        return out;
    }
    GridTools& tools() { return probe().resultGrid().tools(); }
    void login(const QString& alias, int kind) {
        closeMainConnection();
        frmlogin->setDatabaseKind(kind);
        // The LOCAL alias logs in as "eu" with an empty password; every other alias uses the
        // PostgreSQL test user.
        const bool local = alias == QLatin1String("LOCAL");
        ui().DBGeral->setLogin(LoginParams::forAlias(alias, local ? QStringLiteral("eu") : pg.user,
                                                     local ? QString() : pg.password));
        // The previous connection is closed before the kind and login change, and only then is the
        // new one opened.
        ui().DBGeral->setConnected(true);
    }
};

// A click on a title sorts ascending, then descending, then back to the
// result's own order, by the column's type: numbers past a double's
// precision, dates, text by the language, NULL after every value.
TEST_F(GridToolsDb, ATitleClickSortsByTheColumnsTypeOnEveryDriver) {
    const QString path = QDir(exeDir()).filePath(QStringLiteral("ordem.db"));
    useEveryDriver(path);
    // The two numerics differ only in their cents beyond a double's precision, so only an exact
    // comparison orders 3 before 1.
    const QString values = QStringLiteral("(1, 12345678901234567890.02, 'beta', DATE '2024-02-01'),"
                                          "(2, NULL, NULL, NULL),"
                                          "(3, 12345678901234567890.01, 'Alfa', DATE '2023-12-31'),"
                                          "(4, -1, 'ágata', DATE '2024-01-10'),"
                                          "(5, 9, 'Zulu', DATE '1999-05-05')");
    const QString sorted = table + QStringLiteral("_o");
    onServer(QStringLiteral("CREATE TABLE %1 (id int, n numeric(30,2), t varchar(10), d date); "
                            "INSERT INTO %1 VALUES %2; GRANT ALL ON %1 TO \"%3\"")
                 .arg(sorted, values, pg.user));
    struct Case {
        QString alias;
        int kind;
    } cases[] = {{"PGTESTE", 1}, {"PGODBC", 1}, {"LOCAL", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alias.toStdString());
        login(c.alias, c.kind);
        if (c.alias == QLatin1String("LOCAL")) {
            // The SQLite case builds its own table, with 10 and 11 in place of the huge numbers so
            // that the expected orders stay the same.
            ASSERT_TRUE(
                execute(QStringLiteral("create table %1 (id integer, n integer, t text, "
                                       "d date); insert into %1 values (1, 11, 'beta', "
                                       "'2024-02-01'), (2, NULL, NULL, NULL), (3, 10, 'Alfa', "
                                       "'2023-12-31'), (4, -1, 'ágata', '2024-01-10'), "
                                       "(5, 9, 'Zulu', '1999-05-05')")
                            .arg(sorted)));
        }
        ASSERT_TRUE(execute(QStringLiteral("select id, n, t, d from %1").arg(sorted)));
        clickTitle(1);
        // Ascending by n: -1 (4), 9 (5), ...01 (3), ...02 (1), then the NULL (2).
        EXPECT_EQ(columnShown(0), QStringList({"4", "5", "3", "1", "2"}));
        clickTitle(1);
        // Descending reverses this, so the NULL comes first.
        EXPECT_EQ(columnShown(0), QStringList({"2", "1", "3", "5", "4"}));
        clickTitle(1);
        EXPECT_EQ(columnShown(0), QStringList({"1", "2", "3", "4", "5"}));
        clickTitle(2);
        // Language order ignores case and accents, so ágata comes before Alfa and Zulu after beta;
        // NULL is last.
        EXPECT_EQ(columnShown(2), QStringList({"ágata", "Alfa", "beta", "Zulu", "<null>"}));
        clickTitle(3);
        // Dates ascending: 1999 (5), 2023 (3), January 2024 (4), February 2024 (1), then NULL (2).
        EXPECT_EQ(columnShown(0), QStringList({"5", "3", "4", "1", "2"}));
        EXPECT_EQ(header().sortIndicatorSection(), 3);
        EXPECT_TRUE(dlg().asked().isEmpty());
        // A new result has no order of its own.
        ASSERT_TRUE(execute(QStringLiteral("select id from %1").arg(sorted)));
        EXPECT_FALSE(header().isSortIndicatorShown());
        EXPECT_EQ(columnShown(0), QStringList({"1", "2", "3", "4", "5"}));
        // Rolled back before the next case logs in on another driver.
        runCommand([this] { main().btRollbackClick(); });
    }
    closeMainConnection();
    // The shared table is dropped only after the main connection is closed.
    onServer(QStringLiteral("DROP TABLE %1").arg(sorted));
}

// Sorting reads the rest of a big result first.
TEST_F(GridToolsDb, SortingReadsTheWholeResultFirst) {
    connectDirect();
    ASSERT_TRUE(execute(QStringLiteral("select g, md5(g::text) from generate_series(1, 3000) g")));
    ASSERT_TRUE(probe().query()->canFetchMore());
    // Two clicks sort descending, which needs every row. Afterwards nothing remains to fetch, and
    // row 0 holds 3000.
    clickTitle(0);
    clickTitle(0);
    EXPECT_FALSE(probe().query()->canFetchMore());
    EXPECT_EQ(model().rowCount(), 3000);
    EXPECT_EQ(model().index(0, 0).data().toString(), "3000");
}

// The filter keeps the matching rows of a live result; an edit on them goes
// to its own row, and so does one on a sorted view.
TEST_F(GridToolsDb, AFilterOnALiveResultThenAnEditGoesToItsRow) {
    connectDirect();
    frmlogin->setDatabaseKind(1);
    liveButton()->setChecked(true);
    ASSERT_TRUE(execute(QStringLiteral("select id, nome from %1 order by id").arg(table)));
    ASSERT_TRUE(probe().query()->CanModify());
    QLineEdit* filter = main().findChild<QLineEdit*>(QStringLiteral("edFiltro"));
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->isVisible());
    // "TA" matches "Beta" though the case differs, so the filter ignores case; abc and gama do not
    // match.
    QTest::keyClicks(filter, QStringLiteral("TA"));
    EXPECT_EQ(columnShown(1), QStringList({"Beta"}));
    const QModelIndex cell = model().index(0, 1);
    ui().gd_dados->setFocus();
    ui().gd_dados->setCurrentIndex(cell);
    ui().gd_dados->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(ui().gd_dados->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Zeta"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::mouseClick(ui().DBNavigator1->button(DBNavigator::nbPost), Qt::LeftButton);
    EXPECT_TRUE(dlg().asked().isEmpty());
    EXPECT_EQ(columnShown(1), QStringList({"Zeta"})) << "an edited row stays in view";
    filter->clear();
    EXPECT_EQ(columnShown(1), QStringList({"abc", "Zeta", "gama"}));

    clickTitle(1);
    // Sorted descending, view row 2 is abc, the record with id 1.
    clickTitle(1); // descending: Zeta, gama, abc
    EXPECT_EQ(columnShown(1), QStringList({"Zeta", "gama", "abc"}));
    const QModelIndex last = model().index(2, 1);
    ui().gd_dados->setCurrentIndex(last);
    ui().gd_dados->edit(last);
    editor = qobject_cast<QLineEdit*>(ui().gd_dados->indexWidget(last));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("alfa"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::mouseClick(ui().DBNavigator1->button(DBNavigator::nbPost), Qt::LeftButton);
    QTest::mouseClick(padlock(), Qt::LeftButton); // commit
    // alfa belongs to id 1, so the edit reached the record shown on view row 2 and not the third
    // record in the query's order.
    EXPECT_EQ(
        onServer(QStringLiteral("select string_agg(nome, ',' order by id) from %1").arg(table)),
        "alfa,Zeta,gama");
}

// Ctrl+C copies a range as tab-separated text a spreadsheet reads back (a
// tab, a line break, a quote and NULL among the values); the context menu's
// CSV and INSERT statements too, and the INSERTs put the rows back.
TEST_F(GridToolsDb, ARangeCopiesAsTabsCsvAndInserts) {
    connectDirect();
    ASSERT_TRUE(execute(QStringLiteral("select 1 as id, E'a\\tb' as t, E'\\nx' as u, NULL as n, "
                                       "'' as e union all select 2, 'q\"r', 'y', 'z', 'w' "
                                       "union all select 3, '', '', '', ''")));
    ui().gd_dados->setFocus();
    // Rows 0 and 1, columns t to e: a tab, a leading newline, a NULL and an empty text, then a
    // value with a quote.
    ui().gd_dados->selectionModel()->select(
        QItemSelection(model().index(0, 1), model().index(1, 4)),
        QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(ui().gd_dados, Qt::Key_C, Qt::ControlModifier);
    // Values holding a tab, a line break or a quote are quoted, with the quote doubled. NULL and
    // empty text are both empty fields, and rows end with CR LF.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "\"a\tb\"\t\"\nx\"\t\t\r\n\"q\"\"r\"\ty\tz\tw\r\n");
    // Whole columns bring their titles.
    ui().gd_dados->clearSelection();
    ui().gd_dados->selectColumn(0);
    QTest::keyClick(ui().gd_dados, Qt::Key_C, Qt::ControlModifier);
    // A whole selected column starts with its title.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "id\r\n1\r\n2\r\n3\r\n");

    // INSERTs for the result's table, run back after the rows are gone.
    ASSERT_TRUE(execute(QStringLiteral("select * from %1 order by id").arg(table)));
    ui().gd_dados->selectAll();
    tools().copyAsCsv();
    // Numbers as the grid shows them, quoted where the decimal separator is a comma.
    const auto csv = [this](int row) {
        const QString v = model().index(row, 2).data().toString();
        // Values keep the grid's display text and are quoted only when it contains a comma, as the
        // locale's decimal separator may be.
        return v.contains(QLatin1Char(',')) ? QLatin1Char('"') + v + QLatin1Char('"') : v;
    };
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("id,nome,valor\r\n1,abc,%1\r\n2,Beta,%2\r\n3,gama,\r\n")
                  .arg(csv(0), csv(1)));
    tools().copyAsInserts();
    const QString inserts = QGuiApplication::clipboard()->text();
    // Numbers are written with a point and their scale, as 1.50, and the NULL valor as NULL.
    EXPECT_TRUE(inserts.startsWith(QStringLiteral("INSERT INTO %1 (\"id\", \"nome\", \"valor\") "
                                                  "VALUES (1, 'abc', 1.50);\r\n")
                                       .arg(table)))
        << inserts.toStdString();
    EXPECT_TRUE(inserts.contains(QStringLiteral("VALUES (3, 'gama', NULL);")));
    // Each row as text, joined by id order, taken before the rows are deleted and inserted again.
    const QString before = onServer(QStringLiteral("select string_agg(%1::text, ';' order by id) "
                                                   "from %1")
                                        .arg(table));
    // The delete and the copied INSERTs run as one script in the open transaction, and the padlock
    // commits them.
    ASSERT_TRUE(execute(QStringLiteral("delete from %1;\r\n").arg(table) + inserts));
    QTest::mouseClick(padlock(), Qt::LeftButton);
    EXPECT_EQ(
        onServer(QStringLiteral("select string_agg(%1::text, ';' order by id) from %1").arg(table)),
        before);

    // Timestamps keep their whole fraction and their offset; times theirs.
    ASSERT_TRUE(execute(QStringLiteral(
        "select timestamp '2024-01-02 03:04:05.123456' as ts, "
        "timestamptz '2024-01-02 03:04:05.654321+00' as tz, time '23:59:59.999999' as h")));
    ui().gd_dados->selectAll();
    tools().copyAsInserts();
    const QString times = QGuiApplication::clipboard()->text();
    // The microseconds and the +00 offset reach the INSERT unchanged.
    EXPECT_TRUE(times.contains(QStringLiteral("VALUES ('2024-01-02 03:04:05.123456', "
                                              "'2024-01-02 03:04:05.654321+00', "
                                              "'23:59:59.999999');")))
        << times.toStdString();
}

// NULL is told from an empty text by its shade; the text shown is the same.
TEST_F(GridToolsDb, NullIsShadedAndAnEmptyTextIsNot) {
    connectDirect();
    ASSERT_TRUE(execute(QStringLiteral("select NULL::text as a, ''::text as b")));
    // NULL and the empty text show the same empty string; only the background role tells them
    // apart.
    EXPECT_EQ(model().index(0, 0).data().toString(), "");
    EXPECT_EQ(model().index(0, 1).data().toString(), "");
    EXPECT_EQ(model().index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
              ResultModel::nullShade());
    EXPECT_FALSE(model().index(0, 1).data(Qt::BackgroundRole).isValid());
}

// F3 and Shift+F3 find the next and previous cell; Ctrl+F in the grid asks
// for the text, and in the editor it is still the editor's.
TEST_F(GridToolsDb, F3FindsTheNextCellAndCtrlFAsksWhileTheGridHasTheFocus) {
    connectDirect();
    // The window must be exposed for focus and the key shortcuts to reach the grid.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    ASSERT_TRUE(execute(QStringLiteral("select id, nome from %1 order by id").arg(table)));
    ui().gd_dados->setFocus();
    ui().gd_dados->setCurrentIndex(model().index(0, 0));
    // The queued input answer is used by the find question that Ctrl+F asks.
    dlg().type(QStringLiteral("A"));
    QTest::keyClick(ui().gd_dados, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(dlg().askedOf(QStringLiteral("input")).size(), 1);
    EXPECT_EQ(dlg().askedOf(QStringLiteral("input"))[0].caption, "Localizar na Grade");
    // The search starts after the current cell, (0,0) holding id 1, and matches "abc" ignoring
    // case.
    EXPECT_EQ(ui().gd_dados->currentIndex(), model().index(0, 1)) << "abc";
    QTest::keyClick(ui().gd_dados, Qt::Key_F3);
    EXPECT_EQ(ui().gd_dados->currentIndex(), model().index(1, 1)) << "Beta";
    QTest::keyClick(ui().gd_dados, Qt::Key_F3);
    EXPECT_EQ(ui().gd_dados->currentIndex(), model().index(2, 1)) << "gama";
    // After gama, the last match, F3 wraps around to the first one.
    QTest::keyClick(ui().gd_dados, Qt::Key_F3);
    EXPECT_EQ(ui().gd_dados->currentIndex(), model().index(0, 1)) << "round again";
    // Shift+F3 from abc wraps back to gama.
    QTest::keyClick(ui().gd_dados, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(ui().gd_dados->currentIndex(), model().index(2, 1));
    // The unmatched text's message is answered OK, and the current cell stays where it was.
    dlg().type(QStringLiteral("nada disso")).answer(mrOk);
    QTest::keyClick(ui().gd_dados, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(dlg().askedOf(QStringLiteral("messageDlg")).size(), 1);
    EXPECT_EQ(dlg().askedOf(QStringLiteral("messageDlg"))[0].text,
              "Texto não encontrado: nada disso");
    EXPECT_EQ(ui().gd_dados->currentIndex(), model().index(2, 1));
    const qsizetype asked = dlg().asked().size();
    main().currentEditor()->setFocus();
    QTest::keyClick(main().currentEditor(), Qt::Key_F, Qt::ControlModifier);
    // The count of questions is unchanged, so Ctrl+F in the editor did not reach the grid.
    EXPECT_EQ(dlg().asked().size(), asked) << "the editor's own find asks nothing of the grid";
}

// A double-click on a title's edge fits the column; new results keep the
// default widths.
TEST_F(GridToolsDb, ADoubleClickOnATitlesEdgeFitsTheColumn) {
    connectDirect();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    ASSERT_TRUE(execute(QStringLiteral("select repeat('x', 60)::varchar(4) as a, 1 as b")));
    const int width = header().sectionSize(0);
    ASSERT_TRUE(execute(QStringLiteral("select repeat('x', 60)::varchar(4) as a, 1 as b")));
    // Running the same query again keeps the same default width.
    ASSERT_EQ(header().sectionSize(0), width);
    ASSERT_TRUE(execute(QStringLiteral("select repeat('x', 60)::varchar(60) as a, 1 as b "
                                       "from generate_series(1, 3)")));
    header().resizeSection(0, 30);
    // The section is set to 30 pixels, so pixel 29 is on its right edge, where a double-click fits
    // the column.
    QTest::mouseDClick(header().viewport(), Qt::LeftButton, {},
                       QPoint(header().sectionViewportPosition(0) + 29, 4));
    EXPECT_GT(header().sectionSize(0), 200);
    // The fitted width holds at least 60 x's in the grid's font.
    EXPECT_GE(header().sectionSize(0),
              ui().gd_dados->fontMetrics().horizontalAdvance(QString(60, QLatin1Char('x'))));
}

// Shift+Enter shows a value whole: JSON laid out, binary as hex, read-only
// on a read-only result, with a copy; on a live result the text is edited.
TEST_F(GridToolsDb, TheValueViewerShowsJsonBinaryAndEditsOnlyALiveResult) {
    connectDirect();
    ASSERT_TRUE(
        execute(QStringLiteral("select '{\"a\":[1,2]}'::jsonb as j, '\\x00ff41'::bytea as b")));
    ui().gd_dados->setFocus();
    ui().gd_dados->setCurrentIndex(model().index(0, 0));
    QString shown;
    bool readOnly = false;
    // The callback runs when the dialog opens, and its return value becomes the dialog's result.
    dlg().run([&](QDialog& d) {
        auto& v = dynamic_cast<ValueViewer&>(d);
        shown = v.text();
        readOnly = v.isReadOnly();
        QTest::mouseClick(v.findChild<QPushButton*>(QStringLiteral("btCopiar")), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    QTest::keyClick(ui().gd_dados, Qt::Key_Return, Qt::ShiftModifier);
    // The JSON is laid out with four-blank indentation.
    EXPECT_EQ(shown, "{\n    \"a\": [\n        1,\n        2\n    ]\n}");
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);
    EXPECT_EQ(ui().gd_dados->currentIndex(), model().index(0, 0)) << "Shift+Enter does not move";
    ui().gd_dados->setCurrentIndex(model().index(0, 1));
    dlg().run([&](QDialog& d) {
        shown = dynamic_cast<ValueViewer&>(d).text();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(ui().gd_dados, Qt::Key_Return, Qt::ShiftModifier);
    // The hex view shows an offset, the bytes and then a text column.
    EXPECT_EQ(shown, "00000000  00 ff 41                                         ..A");

    frmlogin->setDatabaseKind(1);
    liveButton()->setChecked(true);
    ASSERT_TRUE(execute(QStringLiteral("select id, nome from %1 order by id").arg(table)));
    ui().gd_dados->setCurrentIndex(model().index(1, 1));
    dlg().run([&](QDialog& d) {
        auto& v = dynamic_cast<ValueViewer&>(d);
        readOnly = v.isReadOnly();
        // Accepting the dialog puts the new text into the live record, which is posted and
        // committed.
        v.editor()->setPlainText(QStringLiteral("linha 1\nlinha 2"));
        return int(QDialog::Accepted);
    });
    QTest::keyClick(ui().gd_dados, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(readOnly);
    QTest::mouseClick(ui().DBNavigator1->button(DBNavigator::nbPost), Qt::LeftButton);
    QTest::mouseClick(padlock(), Qt::LeftButton);
    EXPECT_EQ(onServer(QStringLiteral("select nome from %1 where id = 2").arg(table)),
              "linha 1\nlinha 2");
}

// On a sorted or filtered grid the navigator and Ctrl+Home / Ctrl+End go by
// the rows as shown: first, next, last and the buttons' states.
TEST_F(GridToolsDb, TheNavigatorFollowsTheSortedAndFilteredRows) {
    connectDirect();
    ASSERT_TRUE(execute(QStringLiteral("select g as id, case when g % 2 = 0 then 'par' else "
                                       "'impar' end as tipo from generate_series(1, 1500) g")));
    ASSERT_TRUE(probe().query()->canFetchMore());
    const auto click = [this](DBNavigator::Button b) {
        QTest::mouseClick(ui().DBNavigator1->button(b), Qt::LeftButton);
    };
    const auto currentId = [this] { return probe().query()->Fields(0)->AsString(); };
    const auto enabled = [this](DBNavigator::Button b) {
        return ui().DBNavigator1->button(b)->isEnabled();
    };
    clickTitle(0);
    clickTitle(0); // descending: 1500 first
    click(DBNavigator::nbFirst);
    EXPECT_EQ(currentId(), "1500");
    EXPECT_FALSE(enabled(DBNavigator::nbPrior));
    click(DBNavigator::nbNext);
    EXPECT_EQ(currentId(), "1499");
    click(DBNavigator::nbNextPage);
    // A page moves ten rows here, from 1499 to 1489.
    EXPECT_EQ(currentId(), "1489");
    click(DBNavigator::nbLast);
    // Last reaches 1, the last row of the descending view, though the result started partly read.
    EXPECT_EQ(currentId(), "1");
    EXPECT_FALSE(enabled(DBNavigator::nbNext));
    EXPECT_TRUE(enabled(DBNavigator::nbPrior));
    ui().gd_dados->setFocus();
    QTest::keyClick(ui().gd_dados, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(currentId(), "1500");

    // Filtered on a fresh, partly read result: the last matching row.
    ASSERT_TRUE(execute(QStringLiteral("select g as id, case when g % 2 = 0 then 'par' else "
                                       "'impar' end as tipo from generate_series(1, 1500) g")));
    QLineEdit* filter = main().findChild<QLineEdit*>(QStringLiteral("edFiltro"));
    ASSERT_NE(filter, nullptr);
    // "par" rows do not contain "impar", so only odd ids remain.
    QTest::keyClicks(filter, QStringLiteral("impar"));
    click(DBNavigator::nbFirst);
    EXPECT_EQ(currentId(), "1");
    click(DBNavigator::nbNext);
    EXPECT_EQ(currentId(), "3");
    QTest::keyClick(ui().gd_dados, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End reaches 1499, the last odd id, so the rest of the result was read to find it.
    EXPECT_EQ(currentId(), "1499");
    EXPECT_FALSE(enabled(DBNavigator::nbNext));
    // Nothing matches: the moves do nothing and say nothing.
    filter->setText(QStringLiteral("nenhum"));
    click(DBNavigator::nbLast);
    click(DBNavigator::nbFirst);
    EXPECT_TRUE(errorsShown().isEmpty());
    EXPECT_TRUE(dlg().asked().isEmpty());
}
