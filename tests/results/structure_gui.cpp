// The structure page before any execution and the sort of its rows.
#include "app/tfmain.h"
#include "platform/gui/commandrunner.h"
#include "support/mainwindowfixture.h"
#include "support/qtprinters.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Starts the main window with an empty list and reads and fills the structure grid.
class StructurePage : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        startWith({});
    }
    QTableWidget& grid() { return *ui().grdStru; }
    // The grid takes ownership of each new item.
    void setRow(int row, const QString& name, const QString& type) {
        grid().setItem(row, 0, new QTableWidgetItem(name));
        grid().setItem(row, 1, new QTableWidgetItem(type));
    }
    // A cell with no item reads as an empty string, so rows that were never filled still count.
    QStringList column(int c) {
        QStringList out;
        for (int r = 0; r < grid().rowCount(); ++r)
            out << (grid().item(r, c) ? grid().item(r, c)->text() : QString());
        return out;
    }
};

} // namespace

TEST_F(StructurePage, DesignedGridAndButtons) {
    QTableWidget& g = grid();
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.columnCount(), 3);
    EXPECT_EQ(g.width(), 313);
    EXPECT_EQ(g.horizontalHeader()->defaultSectionSize(), 100);
    EXPECT_EQ(g.verticalHeader()->defaultSectionSize(), 16);
    EXPECT_FALSE(g.horizontalHeader()->isVisible());
    EXPECT_FALSE(g.verticalHeader()->isVisible());
    EXPECT_EQ(g.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(g.font().family(), "Courier New");
    EXPECT_EQ(g.font().pixelSize(), 13);
    EXPECT_EQ(ui().btClipboard->text(), "Área Trans&ferência");
    EXPECT_EQ(ui().btOrdena->text(), "&Ordem Alfabética");
    EXPECT_EQ(ui().btClipboard->geometry(), QRect(328, 0, 105, 25));
    EXPECT_EQ(ui().btOrdena->geometry(), QRect(328, 28, 105, 25));
}

// The clipboard is filled beforehand so the check proves the copy replaced it; five rows with no
// items give five empty CRLF lines.
TEST_F(StructurePage, BeforeAnyExecutionCopyGivesFiveEmptyLinesAndSortChangesNothing) {
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    ui().Dados->setCurrentWidget(ui().pgStru);
    QTest::mouseClick(ui().btClipboard, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "\r\n\r\n\r\n\r\n\r\n");
    QTest::mouseClick(ui().btOrdena, Qt::LeftButton);
    EXPECT_EQ(grid().rowCount(), 5);
    EXPECT_EQ(column(0), QStringList(5, QString()));
    EXPECT_TRUE(dlg().asked().isEmpty());
}

TEST_F(StructurePage, SortIsStableOrdinalAndMovesWholeRows) {
    const QStringList names = {"nome", "b", "ID", "_x", "b", "Codigo", "9", "\u00e9", "a"};
    grid().setRowCount(int(names.size()));
    for (int r = 0; r < names.size(); ++r) {
        setRow(r, names[r], QStringLiteral("t%1").arg(r));
        grid().setItem(r, 2, new QTableWidgetItem(QString::number(r)));
    }
    runCommand([this] { main().btOrdenaClick(); });
    // Compared by code unit, digits come before uppercase, uppercase before '_', '_' before
    // lowercase, and é (U+00E9) last.
    EXPECT_EQ(column(0), QStringList({"9", "Codigo", "ID", "_x", "a", "b", "b", "nome", "\u00e9"}));
    // Types and sizes travel with their names; equal names keep their order.
    EXPECT_EQ(column(1), QStringList({"t6", "t5", "t2", "t3", "t8", "t1", "t4", "t0", "t7"}));
    // Column 2 holds the original row numbers, which shows whole rows moved together, with the two
    // "b" rows still in their order of 1 then 4.
    EXPECT_EQ(column(2), QStringList({"6", "5", "2", "3", "8", "1", "4", "0", "7"}));
    // Sorting a sorted list changes nothing.
    runCommand([this] { main().btOrdenaClick(); });
    // Sorting a second time leaves the order unchanged.
    EXPECT_EQ(column(1), QStringList({"t6", "t5", "t2", "t3", "t8", "t1", "t4", "t0", "t7"}));
}
