// The table of export formats: each row makes its own writer, and a table of
// no type takes the row its extension names.
#include "export/exportformats.h"
#include "export/tablewriter.h"
#include "platform/errors.h"
#include "support/qtprinters.h"

#include <QBuffer>
#include <QSet>
#include <QTemporaryFile>
#include <gtest/gtest.h>

TEST(ExportFormatTable, EachRowMakesItsWriterAndNoTypeIsTwoRows) {
    QSet<int> grids;
    QSet<int> tables;
    for (const ExportFormat& f : ExportFormats::all()) {
        EXPECT_NE(f.makeGrid == nullptr, f.makeTable == nullptr) << f.id.toStdString();
        EXPECT_EQ(f.table.has_value(), f.makeTable != nullptr) << f.id.toStdString();
        if (f.table) {
            EXPECT_FALSE(tables.contains(*f.table)) << f.id.toStdString();
            tables.insert(*f.table);
            EXPECT_EQ(ExportFormats::byTable(*f.table).id, f.id);
            EXPECT_NE(makeTableWriter(*f.table, QStringLiteral("/nowhere/t.") + f.file.defaultExt),
                      nullptr);
        } else {
            EXPECT_FALSE(grids.contains(f.grid)) << f.id.toStdString();
            grids.insert(f.grid);
            EXPECT_EQ(ExportFormats::byGrid(f.grid), &f);
            QTemporaryFile out; // the workbook is written to a file only
            ASSERT_TRUE(out.open());
            EXPECT_NE(makeGridWriter(f.grid, f.options, {}, out), nullptr) << f.id.toStdString();
        }
    }
    EXPECT_EQ(tables.size(), 4);
    EXPECT_EQ(grids.size(), 5);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_THROW(makeGridWriter(wwgetXML, {}, {}, out), AppError);
    // With no type, the extension's row (FoxPro claims none), else Paradox.
    EXPECT_EQ(ExportFormats::byTable(ttDefault, QStringLiteral("a.DBF ")).id, "ttDBase");
    EXPECT_EQ(ExportFormats::byTable(ttDefault, QStringLiteral("a.txt")).id, "ttASCII");
    EXPECT_EQ(ExportFormats::byTable(ttDefault, QStringLiteral("a.xls")).id, "ttParadox");
    EXPECT_EQ(ExportFormats::byTable(ttDefault, QStringLiteral("a")).id, "ttParadox");
}
