// Local tables without a server: the type chosen by the extension, table
// names, number digits and money texts, and replacing files all or none.
#include "engine/engineerror.h"
#include "engine/valuetext.h"
#include "export/filereplacement.h"
#include "export/localtable.h"
#include "export/tablevalues.h"
#include "platform/cp1252.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LocalTable, DefaultTypeFollowsTheExtension) {
    const struct {
        const char* name;
        TTableType type;
        const char* file;
    } cases[] = {{"a.dbf", ttDBase, "/x/a.dbf"}, {"A.DBF ", ttDBase, "/x/A.DBF"},
                 {"b.txt", ttASCII, "/x/b.txt"}, {"c.db", ttParadox, "/x/c.db"},
                 {"d", ttParadox, "/x/d.db"},    {"e.xls", ttParadox, "/x/e.xls"},
                 {"f.dbf", ttFoxPro, "/x/f.dbf"}};
    for (const auto& c : cases) {
        TTable t;
        t.setDatabaseName(QStringLiteral("/x/"));
        t.setTableName(QLatin1String(c.name));
        if (c.type == ttFoxPro)
            t.setTableType(ttFoxPro);
        EXPECT_EQ(t.effectiveType(), c.type) << c.name;
        EXPECT_EQ(t.filePath(), QLatin1String(c.file)) << c.name;
    }
    TTable named;
    // The names rejected are empty, only spaces before the extension, containing ?, a tab or a
    // colon. Accented letters, spaces and digits are accepted.
    for (const char* bad : {"", "   .dbf", "a?b.dbf", "x\ty.db", "a:b"}) {
        named.setTableName(QLatin1String(bad));
        EXPECT_THROW(named.checkName(), EngineError) << bad;
    }
    named.setTableName(QStringLiteral("relatório 2024.dbf"));
    EXPECT_NO_THROW(named.checkName());
}

TEST(LocalTable, DigitsRoundAndCarry) {
    const struct {
        const char* canonical;
        int decimals;
        const char* fixed;
    } cases[] = {{"12.5", 2, "12.50"},  {"-0.005", 2, "-0.01"}, {"9.995", 2, "10.00"},
                 {"-0.004", 2, "0.00"}, {"007", 0, "7"},        {".5", 0, "1"},
                 {"99.96", 1, "100.0"}, {"1E+3", 1, "1000.0"},  {"-123", 0, "-123"}};
    for (const auto& c : cases) {
        const auto d = TableValues::digits(ftBCD, c.canonical);
        ASSERT_TRUE(d) << c.canonical;
        EXPECT_EQ(d->fixed(c.decimals), QByteArray(c.fixed)) << c.canonical;
    }
    // NaN and Infinity give no digits. An exponent expands to a 21-digit integer part, and a
    // double's fraction keeps every digit of its text.
    EXPECT_FALSE(TableValues::digits(ftBCD, "NaN"));
    EXPECT_FALSE(TableValues::digits(ftFloat, "Infinity"));
    EXPECT_EQ(TableValues::digits(ftFloat, "1e+20")->integer, "100000000000000000000");
    EXPECT_EQ(TableValues::digits(ftFloat, "0.30000000000000004")->fraction, "30000000000000004");
}

// The direct conversion of UTF-8 to Windows-1252 gives what the code page's
// own conversion of Qt's reading gives, for well-formed text and for bytes
// that are not UTF-8 at all.
TEST(LocalTable, Windows1252FromUtf8AsTheCodePageConvertsIt) {
    // The cases include truncated, lone-continuation, overlong, surrogate and out-of-range
    // sequences, raw Latin-1 bytes, and a NUL kept by giving the length 13. The BOM literal is
    // split so the hex escape does not swallow the following b.
    const QByteArray cases[] = {
        "plain",
        "ação café ÁÉÍ nº ½ ÿ",
        "€ ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ",
        "emoji 😀 at the end 😀",
        "\xc2\x81 \xc2\x8d \xc2\x8f \xc2\x90 \xc2\x9d \xc2\x80 \xc2\x9f",
        "Ĳ 中文 \xef\xbf\xbd \xef\xbb\xbf inside",
        "\xef\xbb\xbf"
        "bom first",
        "cut \xc3",
        "lone \x80 continuation",
        "overlong \xc0\xaf \xe0\x80\xaf",
        "surrogate \xed\xa0\x80",
        "beyond \xf4\x90\x80\x80",
        "latin-1 \xe7\xe3o",
        QByteArray("nul \0 inside", 13),
    };
    // Comparing against Qt's decoding followed by Cp1252::encode makes the direct conversion
    // replace each malformed sequence exactly as Qt does.
    for (const QByteArray& c : cases)
        EXPECT_EQ(TableValues::windows1252(c), Cp1252::encode(QString::fromUtf8(c)))
            << c.toHex().toStdString();
}

// The grouping and decimal marks follow the text's own form: comma grouping in $1,234.56, dot
// grouping with a decimal comma in R$ 1.234,56, and a lone comma as the decimal mark in 12,5.
// Parentheses or a leading minus make the value negative. value_or(-999) turns a failed parse into
// a mismatch.
TEST(LocalTable, MoneyInRegionalForms) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"$1,234.56", 1234.56}, {"-$1,234.56", -1234.56},   {"R$ 1.234,56", 1234.56},
                 {"($5.00)", -5},        {"$1,234,567.00", 1234567}, {"12,5", 12.5},
                 {"€0,99", 0.99}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(parseMoney(QByteArray(c.text)).value_or(-999), c.value) << c.text;
    EXPECT_FALSE(parseMoney("abc"));
}

// Old files stay until every new one is complete; a commit that cannot put a
// file in place puts the old ones back.
TEST(LocalTable, FileReplacementIsAllOrNone) {
    // reserve returns a temporary path where the new content is written. Counting Hidden files as
    // well means any leftover temporary or backup file would show up.
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("t.dbf"));
    const QString b = dir.filePath(QStringLiteral("t.dbt"));
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    write(a, "old table");
    write(b, "old memo");
    {
        FileReplacement r;
        write(r.reserve(a), "new table");
        write(r.reserve(b), "new memo");
        // Destroyed without commit: nothing changes, no temporary file is left.
    }
    EXPECT_EQ(read(a), "old table");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    {
        // Deleting b's temporary makes the commit throw after a's new file is already written. The
        // commit must then restore both old files.
        FileReplacement r;
        write(r.reserve(a), "new table");
        const QString temp = r.reserve(b);
        QFile::remove(temp); // its file vanished: the commit cannot complete
        EXPECT_THROW(r.commit(), EngineError);
    }
    EXPECT_EQ(read(a), "old table");
    EXPECT_EQ(read(b), "old memo");
    {
        // removeOnCommit deletes b as part of the commit, and only t.dbf may remain in the
        // directory.
        FileReplacement r;
        write(r.reserve(a), "new table");
        r.removeOnCommit(b);
        r.commit();
    }
    EXPECT_EQ(read(a), "new table");
    EXPECT_EQ(read(b), "<none>");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"t.dbf"});
}
