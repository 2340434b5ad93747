#include "editor/saveindicator.h"
#include "editor/sqlfileformat.h"
#include "platform/errors.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Checks SqlFileFormat's decoding, encoding and reading, and SaveIndicator's tick, by comparing
// each function's output with a table of inputs and expected results.
TEST(SqlFileFormat, LoadingTurnsLoneLineEndsIntoCrLfAndStopsAtNul) {
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("select 1\r\nfrom dual\r\n"), QStringLiteral("select 1\r\nfrom dual\r\n")},
        {QByteArray("a\nb\rc\r\n\n"), QStringLiteral("a\r\nb\r\nc\r\n\r\n")},
        {QByteArray("a\r\rb"), QStringLiteral("a\r\n\r\nb")},
        {QByteArray("before\0after", 12), QStringLiteral("before")},
        {QByteArray("p\xE7o \x80"), QStringLiteral("pço €")},
        // UTF-8: the mark goes, a second one is text; a lone CR ends a line too.
        {QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                    "a\xC3\xA7\xC3\xA3o\rb"),
         QStringLiteral("\uFEFFação\r\nb")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlFileFormat::decode(c.bytes), c.text);
}

TEST(SqlFileFormat, SavingTrimsAndEndsEveryLineWithCrLf) {
    // Leading blanks and trailing empty lines go, every remaining line ends in CR LF, and text of
    // only blanks and line breaks encodes to nothing.
    EXPECT_EQ(SqlFileFormat::encode(QStringLiteral("  select 1\nfrom x\r\n\r\n\r\n")),
              QByteArray("select 1\r\nfrom x\r\n"));
    EXPECT_EQ(SqlFileFormat::encode(QStringLiteral("a\rb")), QByteArray("a\r\nb\r\n"));
    EXPECT_EQ(SqlFileFormat::encode(QStringLiteral(" \r\n ")), QByteArray());
    EXPECT_EQ(SqlFileFormat::encode(QStringLiteral("ação")), QByteArray("a\xE7\xE3o\r\n"));
}

TEST(SqlFileFormat, ReadingAMissingFileNamesItAndTheReason) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nada.sql"));
    // read throws AppError, whose message carries both the path and the system's reason.
    try {
        SqlFileFormat::read(path);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(path));
        EXPECT_TRUE(e.message().contains(QStringLiteral("No such file")));
    }
}

TEST(SaveIndicator, TickTable) {
    // state before, blank, state after, glyph shown (-1: unchanged)
    const int table[][4] = {{-1, 1, 0, 7}, {-1, 0, 0, 7}, {0, 1, 0, -1}, {0, 0, 1, 8},
                            {1, 1, 0, 7},  {1, 0, 2, -1}, {2, 1, 0, 7},  {2, 0, 2, -1}};
    // Read as transitions: from -1 the state always becomes 0 with glyph 7; a blank tick brings 1
    // or 2 back to 0 showing 7, and leaves 0 unchanged; a non-blank tick moves 0 to 1 showing 8,
    // then 1 or 2 to 2 with the glyph kept.
    for (const auto& row : table) {
        const auto t = SaveIndicator::tick(row[0], row[1] != 0);
        EXPECT_EQ(t.state, row[2]) << "from " << row[0] << " blank " << row[1];
        EXPECT_EQ(t.glyph, row[3]) << "from " << row[0] << " blank " << row[1];
    }
}
