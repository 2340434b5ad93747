// The pure rules of the execute command and the structure view: how the
// elapsed time reads and how column names compare.
#include "results/executecommand.h"
#include "results/structureview.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

TEST(ElapsedTime, HoursMinutesSecondsOnAnyLocale) {
    const QLocale c(QLocale::C);
    EXPECT_EQ(elapsedTimeText(0, c), "00:00:00");
    EXPECT_EQ(elapsedTimeText(999, c), "00:00:00");
    EXPECT_EQ(elapsedTimeText(2000, c), "00:00:02");
    EXPECT_EQ(elapsedTimeText(3723000, c), "01:02:03");
    EXPECT_EQ(elapsedTimeText(-5, c), "00:00:00");
    // A 12-hour clock or a zone would misread an elapsed time.
    EXPECT_EQ(elapsedTimeText(2000, QLocale(QLocale::English, QLocale::UnitedStates)), "00:00:02");
    EXPECT_EQ(elapsedTimeText(62000, QLocale(QLocale::Portuguese, QLocale::Brazil)), "00:01:02");
    EXPECT_EQ(elapsedTimeText(62000, QLocale(QLocale::German, QLocale::Germany)), "00:01:02");
}

TEST(StructureNames, CompareOrdinallyOnWindows1252Bytes) {
    auto less = [](const char* a, const char* b) {
        return StructureView::compareNames(QString::fromUtf8(a), QString::fromUtf8(b)) < 0;
    };
    EXPECT_TRUE(less("Codigo", "ID"));
    EXPECT_TRUE(less("ID", "nome")); // upper case before lower case
    EXPECT_TRUE(less("9", "A"));     // digits before letters
    EXPECT_TRUE(less("Z", "_"));     // underscore between the cases
    EXPECT_TRUE(less("_", "a"));
    EXPECT_TRUE(less("nom", "nome")); // a prefix first
    EXPECT_TRUE(less("", "a"));
    EXPECT_TRUE(less("z", "\u00e9"));      // 0xE9 after every ASCII letter
    EXPECT_TRUE(less("\u20ac", "\u00e9")); // the euro sign is 0x80 in the code page
    EXPECT_EQ(StructureView::compareNames("nome", "nome"), 0);
    EXPECT_GT(StructureView::compareNames("nome", "Nome"), 0);
}
