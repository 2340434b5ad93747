// Identity values, the version lines and the two text functions behind them.
#include "app/version.h"
#include "platform/appinfo.h"
#include "support/qtprinters.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// One row of the ReplaceAll table. The narrow UTF-8 literals are turned into QString by the test.
struct ReplaceCase {
    const char* text;
    const char* search;
    const char* replacement;
    bool ignoreCase;
    const char* expected;
};

// Each ReplaceCase in the table runs as its own test instance.
class ReplaceAllCases : public ::testing::TestWithParam<ReplaceCase> {};

// Restores the default locale a test changed.
struct LocaleGuard {
    // saved copies the default locale when the guard is built. The destructor restores it even
    // when an ASSERT leaves the test early.
    QLocale saved;
    ~LocaleGuard() { QLocale::setDefault(saved); }
};

} // namespace

TEST_P(ReplaceAllCases, ReplacesEveryOccurrenceOnce) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(ReplaceAll(QString::fromUtf8(c.text), QString::fromUtf8(c.search),
                         QString::fromUtf8(c.replacement), c.ignoreCase),
              QString::fromUtf8(c.expected));
}

// Traces: for "aaa" with "aa" the match at 0 becomes "a" and the search goes on at input index 2,
// where one lone "a" is left, giving "aa". For "Ação" the upper-cased copies make the non-ASCII
// letters match too.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplaceAllCases,
    ::testing::Values(
        // Doubling terminates: a replacement is never searched again.
        ReplaceCase{"Q&elvo", "&", "&&", false, "Q&&elvo"},
        ReplaceCase{"&&", "&", "&&", false, "&&&&"}, ReplaceCase{"&", "&", "&&", false, "&&"},
        // An empty search text changes nothing.
        ReplaceCase{"abc", "", "x", false, "abc"}, ReplaceCase{"", "a", "b", false, ""},
        // Occurrences do not overlap; the search goes on after each replacement.
        ReplaceCase{"aaa", "aa", "a", false, "aa"}, ReplaceCase{"4.1.2", ".", "", false, "412"},
        // Exact unless asked otherwise; then upper-cased copies are compared.
        ReplaceCase{"aXbx", "x", "y", false, "aXby"}, ReplaceCase{"aXbx", "x", "y", true, "ayby"},
        ReplaceCase{"Ação ação", "AÇÃO", "-", true, "- -"}));

TEST(BuildSuffix, TakesTheLastComponentsAndDropsTheDots) {
    struct Case {
        const char* build;
        int parts;
        const char* expected;
    };
    const Case cases[] = {
        {"0.0.0.3", 2, "r03"},   {"0.0.0.0", 2, ""}, // all kept components zero
        {"1.2.0.0", 2, ""},                          // only the last two count
        {"0.0.1.0", 2, "r10"},   {"1.2.3.4", 4, "r1234"},
        {"0.0.0.3", 1, "r3"},    {"0.0.0.3", 0, "r3"}, // clamped to 1
        {"0.0.0.3", 9, "r0003"},                       // clamped to 4
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildSuffix(QString::fromLatin1(c.build), c.parts, 0),
                  QString::fromLatin1(c.expected))
            << c.build << " parts " << c.parts;
    // The two-argument form takes the build number of the loaded identity.
    EXPECT_EQ(BuildSuffix(2, 0), QStringLiteral("r03")); // the loaded identity
}

TEST(Identity, VersionLinesOfTheProgram) {
    const Identity id = makeIdentity();
    EXPECT_EQ(id.SystemCode, QStringLiteral("Qelvo"));
    EXPECT_EQ(id.SystemName, QStringLiteral("Vantelo"));
    EXPECT_EQ(id.VersionCode, QStringLiteral("41c"));
    EXPECT_EQ(id.majorPart(), QStringLiteral("4"));
    EXPECT_EQ(id.minorPart(), QStringLiteral("1c"));
    // "41c" splits into major "4" and minor "1c", giving "4" + "." + "1c" + " " + "r03".
    EXPECT_EQ(id.splashVersionLine(), QStringLiteral("4.1c r03"));
    EXPECT_EQ(id.aboutVersionLine(), QStringLiteral("Versão: 4.1c r03 ")); // one blank at the end
}

TEST(Identity, VersionCodeIsTheSameWithACommaDecimalSeparator) {
    LocaleGuard guard;
    for (const QLocale& locale :
         {QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::Arabic, QLocale::Egypt)}) {
        // The guard restores the default after the loop. The last check confirms that pt_BR really
        // uses a comma, so the case tests what it means to.
        QLocale::setDefault(locale);
        const Identity id = makeIdentity();
        EXPECT_EQ(id.VersionCode, QStringLiteral("41c")) << locale.name().toStdString();
        EXPECT_EQ(id.splashVersionLine(), QStringLiteral("4.1c r03"));
        EXPECT_EQ(id.aboutVersionLine(), QStringLiteral("Versão: 4.1c r03 "));
    }
    EXPECT_EQ(QLocale(QLocale::Portuguese, QLocale::Brazil).decimalPoint(), QStringLiteral(","));
}

TEST(Identity, ShortCodesAndEmptySuffixes) {
    Identity id = makeIdentity();
    id.BuildNumber = QStringLiteral("1.2.0.0");
    // With an empty suffix the separating blank stays: "4.1c " here, and two blanks in the about
    // line.
    EXPECT_EQ(id.splashVersionLine(), QStringLiteral("4.1c ")); // major.minor and one blank
    EXPECT_EQ(id.aboutVersionLine(), QStringLiteral("Versão: 4.1c  "));
    id.VersionCode = QStringLiteral("5");
    // A code of one character has no minor part left, so "0" is used. A VersionPrefix then goes
    // before the major part.
    EXPECT_EQ(id.minorPart(), QStringLiteral("0"));
    EXPECT_EQ(id.splashVersionLine(), QStringLiteral("5.0 "));
    id.VersionPrefix = QStringLiteral("Beta ");
    EXPECT_EQ(id.splashVersionLine(), QStringLiteral("Beta 5.0 "));
    // 12.5 loses its decimal separator and the letter follows: "125" + "a".
    EXPECT_EQ(versionCodeOf(12.5, QStringLiteral("a")), QStringLiteral("125a"));
}

TEST(Identity, LoadingSetsTheApplicationsTitle) {
    AppInfo::setTitle(QStringLiteral("outro"));
    // initIdentity overwrites any title set before it.
    initIdentity();
    EXPECT_EQ(AppInfo::title(), QStringLiteral("Vantelo"));
    EXPECT_EQ(identity().VersionCode, QStringLiteral("41c"));
}

TEST(CaptionText, DoubledAmpersandsShowOnce) {
    // Each doubled ampersand shows as one. A single ampersand before a letter is dropped.
    EXPECT_EQ(captionText(QStringLiteral("A&&B")), QStringLiteral("A&B"));
    EXPECT_EQ(captionText(QStringLiteral("&&&&")), QStringLiteral("&&"));
    EXPECT_EQ(captionText(QStringLiteral("&Sim")), QStringLiteral("Sim"));
    EXPECT_EQ(captionText(QStringLiteral("sem marca")), QStringLiteral("sem marca"));
}
