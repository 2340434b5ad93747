/*
 * Tests the text helpers. Cp1252 is checked over all 256 byte values and for characters the code
 * page cannot hold. TextCase is checked both for changing ASCII case only and for changing case by
 * locale. Trimming is checked for removing characters at or below code 32, and
 * FileNames::effective for dropping trailing blanks.
 */
#include "platform/cp1252.h"
#include "platform/filenames.h"
#include "platform/textcase.h"
#include "platform/trimming.h"
#include "support/qtprinters.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(Cp1252, MapsTheHighRangeBothWaysAndKeepsUnassignedBytes) {
    QByteArray all;
    // Every byte value appears once, at its own index, so text[b] is the decoding of byte b.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = Cp1252::decode(all);
    EXPECT_EQ(text[0x80], QChar(0x20AC)); // euro sign
    EXPECT_EQ(text[0x9C], QChar(0x0153)); // oe ligature
    EXPECT_EQ(text[0x81], QChar(0x0081)); // unassigned: same code
    EXPECT_EQ(text[0xE7], QChar(u'ç'));
    // Encoding gives back all 256 bytes, including the unassigned ones that were decoded to the
    // same code.
    EXPECT_EQ(Cp1252::encode(text), all);
}

TEST(Cp1252, CharactersOutsideThePageBecomeQuestionMarks) {
    // The CJK character becomes '?' while the euro sign goes back to 0x80.
    EXPECT_EQ(Cp1252::encode(QStringLiteral("a\u4E2Db€")), QByteArray("a?b\x80"));
    // One '?' per character, also beyond U+FFFF; a lone surrogate is one too.
    EXPECT_EQ(Cp1252::encode(QString::fromUtf8("\xF0\x9F\x98\x80x\xF0\x9F\x98\x80")),
              QByteArray("?x?"));
    // The two surrogates are split by 'a', so each is unpaired and gives its own '?'.
    EXPECT_EQ(Cp1252::encode(QString(QChar(0xD83D)) + u'a' + QChar(0xDE00)), QByteArray("?a?"));
    EXPECT_FALSE(Cp1252::canEncode(QStringLiteral("\u4E2D")));
    EXPECT_TRUE(Cp1252::canEncode(QStringLiteral("Ação €")));
}

TEST(TextCase, AsciiFoldingLeavesAccentedLettersAlone) {
    // Only a to z change case; "ç" and "ã" are left as they were.
    EXPECT_EQ(TextCase::asciiUpper(QStringLiteral("select ação")), QStringLiteral("SELECT AçãO"));
    EXPECT_EQ(TextCase::asciiLower(QStringLiteral("SELECT AÇÃO")), QStringLiteral("select aÇÃo"));
    // Case is ignored for ASCII, and a text shorter than the prefix never starts with it.
    EXPECT_TRUE(TextCase::asciiStartsWith(QStringLiteral("sql_12"), QStringLiteral("SQL_")));
    EXPECT_FALSE(TextCase::asciiStartsWith(QStringLiteral("SQ"), QStringLiteral("SQL_")));
    EXPECT_TRUE(TextCase::asciiEquals(QStringLiteral("Oracle"), QStringLiteral("ORACLE")));
    // The accented letters differ outside ASCII, so they are not equal.
    EXPECT_FALSE(TextCase::asciiEquals(QStringLiteral("é"), QStringLiteral("É")));
}

TEST(TextCase, LocaleUpperCasesAccentedLetters) {
    // By locale, the accented letters are uppercased as well.
    EXPECT_EQ(TextCase::localeUpper(QStringLiteral("ação çé")), QStringLiteral("AÇÃO ÇÉ"));
}

TEST(Trimming, RemovesEveryCharacterOfCode32OrBelowAtBothEnds) {
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {{u"", u""},
                 {u" \t\r\n\x01", u""},
                 {u"\r\n  select 1 \r\n\x1F", u"select 1"},
                 {u"a \t b", u"a \t b"},
                 {u"\u00A0x\u00A0", u"\u00A0x\u00A0"}}; // no-break space is above 32
    for (const auto& c : cases) {
        EXPECT_EQ(Trimming::trimControl(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
        // isBlank must agree with trimming to nothing.
        EXPECT_EQ(Trimming::isBlank(QString::fromUtf16(c.in)), QString::fromUtf16(c.out).isEmpty());
    }
}

TEST(FileNames, TrailingBlanksAreDisregarded) {
    EXPECT_EQ(FileNames::effective(QStringLiteral("/tmp/my file.sql  ")),
              QStringLiteral("/tmp/my file.sql"));
    // A name of blanks only becomes empty.
    EXPECT_EQ(FileNames::effective(QStringLiteral("   ")), QString());
}
