// The catalogue's texts as data: line widths (trailing blanks included),
// answer places against prompts, kind banners, and the text builder.

#include "platform/cp1252.h"
#include "platform/settings.h"
#include "sql/databasekind.h"
#include "support/qtprinters.h"
#include "templates/templatecatalogue.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The width of every line, as documented for each text: "80, except line 2:
// 79, ...", "all 80", or one width per line; "N+" counts the fixed
// characters of a line that also holds answers.
struct WidthNote {
    const char* component;
    int kind; // which variant; kindOracle also stands for the one text
    int lines;
    const char* note;
};

const WidthNote widthNotes[] = {
    {"Simples3", kindOracle, 14,
     "80, except line 2: 79, line 3: 91, line 4: 93, line 5: 93, line 8: 63+, line 9: 62+"},
    {"Simples3", kindPostgreSQL, 14,
     "80, except line 3: 91, line 4: 93, line 5: 95, line 8: 63+, line 9: 62+"},
    {"Completo1", kindOracle, 15,
     "80, except line 3: 76, line 4: 78, line 6: 78, line 7: 78, line 12: 59+, line 15: 76"},
    {"Completo1", kindPostgreSQL, 15,
     "80, except line 3: 76, line 4: 78, line 6: 78, line 7: 78, line 12: 59+, line 15: 76"},
    {"Listandices1", kindOracle, 4, "80, except line 2: 37+, line 4: 82"},
    {"ListaDomniosFixoa1", kindOracle, 14, "80, except line 6: 59+, line 10: 76, line 14: 76"},
    {"VerificaodeFK1", kindOracle, 11, "96, 90, 96, 96, 96, 96, 78+, 79+, 94, 96, 77"},
    {"ConstraintName1", kindOracle, 5, "62+, 80, 79, 100, 97"},
    {"ChavesPrimrias1", kindOracle, 9, "80, except line 2: 78, line 4: 59+, line 9: 75"},
    {"NovasTabelas1", kindOracle, 32,
     "80, except line 5: 75, line 7: 76, line 13: 75, line 15: 76, line 32: 81"},
    {"VerificaodeObjetosInvlidos1", kindOracle, 10,
     "143, 143, 151, 139, 147, 149, 145, 151, 80, 80"},
    {"VerificarSequncia1", kindOracle, 3, "all 80"},
    {"TabelasExistentes1", kindOracle, 3, "80, except line 1: 64+"},
    {"TabelasFilhas1", kindOracle, 22,
     "80, except line 1: 78, line 2: 78, line 6: 78, line 9: 76, line 10: 59+, line 11: 60+, line "
     "15: 59+, line 16: 59+, line 17: 59+, line 21: 78, line 22: 85"},
    {"TabelasPais1", kindOracle, 20,
     "80, except line 1: 79, line 2: 78, line 11: 78, line 12: 60+, line 13: 59+, line 14: 59+, "
     "line 15: 59+, line 16: 59+, line 19: 79"},
    {"ProcurarTrigger1", kindOracle, 5, "80, except line 2: 37+, line 5: 75"},
    {"UsuriosLogados1", kindOracle, 8, "80, except line 2: 78, line 3: 78"},
    {"UsuriosLogados1", kindPostgreSQL, 3, "all 80"},
    {"VisualizarFuno1", kindOracle, 7, "80, except line 4: 63+, line 7: 75"},
    {"VisualizarFuno1", kindPostgreSQL, 7, "80, except line 4: 63+, line 7: 75"},
    {"VisualizarView2", kindOracle, 7, "80, except line 4: 59+, line 7: 72"},
    {"ModificaodeTabelas1", kindOracle, 5, "36+, 80, 80, 84, 99"},
    {"EXclusodeTabelas1", kindOracle, 5, "50+, 80, 80, 84, 99"},
    {"SintaxedeAnlisedeQuery1", kindOracle, 3, "all 80"},
    {"SintaxedeAnlisedeQuery1", kindPostgreSQL, 4, "80, except line 1: 65+, line 4: 73"},
    {"Permisses1", kindOracle, 4, "80, except line 1: 45+, line 4: 70"},
    {"SintaxeCriaodeSinnimo1", kindOracle, 5, "80, except line 1: 22+, line 4: 64"},
    {"SintaxedeCriaodeUsurio1", kindOracle, 14,
     "80, except line 1: 63+, line 2: 55+, line 3: 64+, line 4: 64+, line 13: 107"},
    {"SintaxeMatarProcessos1", kindOracle, 5, "80, except line 1: 51+"},
    {"SintaxeMatarProcessos1", kindPostgreSQL, 11, "80, except line 1: 54+"},
    {"SintaxeExcluirTabela1", kindOracle, 4, "80, except line 1: 65+"},
    {"Exportao1", kindOracle, 6, "43+, 36+, 80, 80, 139, 129"},
    {"Importao1", kindOracle, 6, "53+, 53+, 85, 85, 185, 115"},
};

// fixed counts a line's characters outside its answer places; withAnswers marks lines that also
// hold places, the "N+" of a note.
struct Width {
    int fixed;
    bool withAnswers;
};

// "63+" gives {63, true}; "80" gives {80, false}.
Width parseWidth(QString w) {
    const bool plus = w.endsWith(QLatin1Char('+'));
    if (plus)
        w.chop(1);
    return {w.toInt(), plus};
}

// Three forms are read: "all N" for every line, one width per line, or a default followed by ",
// except line K: W" overrides.
QList<Width> parseNote(const QString& note, int lines) {
    if (note.startsWith(QLatin1String("all ")))
        return QList<Width>(lines, parseWidth(note.mid(4)));
    const qsizetype except = note.indexOf(QLatin1String(", except "));
    // A plain list yields as many widths as it names; the caller checks that count against the
    // line count.
    if (except < 0) {
        QList<Width> widths;
        for (const QString& w : note.split(QLatin1String(", ")))
            widths.append(parseWidth(w));
        return widths;
    }
    QList<Width> widths(lines, parseWidth(note.left(except)));
    static const QRegularExpression line(QStringLiteral("line (\\d+): (\\d+\\+?)"));
    for (auto it = line.globalMatch(note.mid(except)); it.hasNext();) {
        const auto m = it.next();
        widths[m.captured(1).toInt() - 1] = parseWidth(m.captured(2));
    }
    return widths;
}

const TemplateRecord& record(const char* component) {
    const TemplateRecord* r = findTemplate(QString::fromLatin1(component));
    // A component not in the catalogue throws, which fails the test instead of dereferencing null.
    if (!r)
        throw std::logic_error(std::string("no template ") + component);
    return *r;
}

QList<int> kindsOfferedFor(const TemplateRecord& r) {
    return r.offeredFor == KindScope::All ? QList<int>{kindOracle, kindPostgreSQL, kindOutros}
                                          : QList<int>{kindOracle, kindOutros};
}

} // namespace

TEST(TemplateTexts, EveryLineHasItsDocumentedWidthTrailingBlanksIncluded) {
    // Collected by address so that the check below can show that every catalogue text has its
    // note.
    QSet<const TemplateText*> covered;
    for (const WidthNote& n : widthNotes) {
        const TemplateText& text = record(n.component).textFor(n.kind);
        covered.insert(&text);
        SCOPED_TRACE(std::string(n.component) + (n.kind == kindPostgreSQL ? " PostgreSQL" : ""));
        // A wrong line count stops the whole test, because the widths would no longer line up with
        // the lines.
        ASSERT_EQ(text.lineCount(), n.lines);
        const QList<Width> widths = parseNote(QString::fromLatin1(n.note), n.lines);
        ASSERT_EQ(widths.size(), n.lines);
        for (int i = 0; i < n.lines; ++i) {
            // Trailing blanks count toward the width; answer places do not. In the builder test
            // below, "where a = '{table}'  " is 14 characters wide.
            EXPECT_EQ(text.fixedWidth(i), widths[i].fixed)
                << "line " << i + 1 << ": " << text.rawLine(i).toStdString();
            EXPECT_EQ(text.hasAnswers(i), widths[i].withAnswers) << "line " << i + 1;
        }
    }
    // Every text of the catalogue has its note.
    for (const TemplateRecord& r : templateCatalogue()) {
        EXPECT_TRUE(covered.contains(&r.oracleText)) << r.component.toStdString();
        // Only records with variants have a PostgreSQL text that needs its own note.
        if (r.hasVariants()) {
            EXPECT_TRUE(covered.contains(&r.postgresText)) << r.component.toStdString();
        }
    }
}

TEST(TemplateTexts, AnswerPlacesAreExactlyTheAnswersAskedForTheKind) {
    // Answers asked but deliberately not written.
    const QHash<QString, QStringList> unused = {
        {QStringLiteral("Importao1"), {QStringLiteral("owner"), QStringLiteral("drive")}},
        {QStringLiteral("SintaxeMatarProcessos1/1"), {QStringLiteral("sid")}},
    };
    for (const TemplateRecord& r : templateCatalogue()) {
        for (int kind : kindsOfferedFor(r)) {
            QStringList asked;
            for (const TemplatePrompt& p : r.prompts)
                if (kindInScope(p.askedFor, kind))
                    asked.append(p.answer);
            QStringList used = r.textFor(kind).answerNames();
            // Answers deliberately not written are added as if they were used, so the lists match
            // exactly.
            used +=
                unused.value(r.component) + unused.value(r.component + "/" + QString::number(kind));
            // Sorted so that order does not matter, while a missing or extra name still fails.
            used.sort();
            asked.sort();
            EXPECT_EQ(used, asked) << r.component.toStdString() << " kind " << kind;
        }
    }
}

TEST(TemplateTexts, EachTextCarriesTheBannerOfItsKinds) {
    const QString both = QStringLiteral(
        "/*-- *********Query pode ser utilizada em Oracle ou PostGreSQL ********* --*/   ");
    const QString oracle = QStringLiteral(
        "/*-- ************** Query pode ser utilizada apenas em Oracle ********** --*/   ");
    const QString postgres = QStringLiteral(
        "/*-- ********** Query pode ser utilizada apenas em PostGreSQL ********** --*/   ");
    const QString oracleOnly = QStringLiteral(
        "/*-- ********** Query pode ser utilizada apenas em Oracle     ********** --*/   ");
    const QString either = QStringLiteral("/*-- ************** Query pode ser utilizada tanto em "
                                          "Oracle  como PostGreSQL ************ --*/ ");
    const QHash<QString, QString> special = {
        {QStringLiteral("Exportao1"), oracleOnly},
        {QStringLiteral("SintaxedeCriaodeUsurio1"), oracleOnly},
        {QStringLiteral("Importao1"), oracleOnly + QStringLiteral("     ")},
        {QStringLiteral("VerificaodeFK1"), either},
        {QStringLiteral("NovasTabelas1"), oracle},
        {QStringLiteral("VerificaodeObjetosInvlidos1"), oracle},
        {QStringLiteral("SintaxeCriaodeSinnimo1"), oracle},
    };
    for (const TemplateRecord& r : templateCatalogue()) {
        QList<QPair<const TemplateText*, QString>> wanted;
        // Texts with variants carry the banner of their own kind; single texts carry the shared
        // banner unless listed in special.
        if (r.hasVariants())
            wanted = {{&r.oracleText, oracle}, {&r.postgresText, postgres}};
        else
            wanted = {{&r.oracleText, special.value(r.component, both)}};
        for (const auto& [text, banner] : wanted) {
            QStringList banners;
            // Every line mentioning the phrase is collected, so a text must have exactly one
            // banner, equal to the expected one including its trailing blanks.
            for (int i = 0; i < text->lineCount(); ++i)
                if (text->rawLine(i).contains(QLatin1String("Query pode ser utilizada")))
                    banners.append(text->rawLine(i));
            EXPECT_EQ(banners, QStringList{banner}) << r.component.toStdString();
        }
    }
}

TEST(TemplateTexts, AllTextsAreWindows1252) {
    for (const TemplateRecord& r : templateCatalogue())
        for (const TemplateText* t : {&r.oracleText, &r.postgresText})
            for (int i = 0; i < t->lineCount(); ++i)
                EXPECT_TRUE(Cp1252::canEncode(t->rawLine(i))) << t->rawLine(i).toStdString();
}

TEST(TemplateCatalogue, OneRecordPerMenuItemAndSixForOracleAndOutrosOnly) {
    QStringList components, oracleOnly;
    for (const TemplateRecord& r : templateCatalogue()) {
        components.append(r.component);
        if (r.offeredFor == KindScope::OracleOutros)
            oracleOnly.append(r.component);
    }
    EXPECT_EQ(components.size(), 27);
    // 27 distinct names means no component appears twice.
    EXPECT_EQ(QSet<QString>(components.begin(), components.end()).size(), 27);
    oracleOnly.sort();
    EXPECT_EQ(oracleOnly,
              (QStringList{"Exportao1", "Importao1", "NovasTabelas1", "SintaxeCriaodeSinnimo1",
                           "SintaxedeCriaodeUsurio1", "VerificaodeObjetosInvlidos1"}));
    // Only the PostgreSQL query analysis writes without a first answer.
    for (const TemplateRecord& r : templateCatalogue())
        EXPECT_EQ(r.stopOnBlank, r.component != QLatin1String("SintaxedeAnlisedeQuery1"))
            << r.component.toStdString();
}

TEST(TemplateText, BuildsLinesJoinedByCrLfWithAnswersAsGiven) {
    // Each line ends at its '|', and the blanks before it belong to the line.
    const TemplateText t = TemplateText::fromMarked(R"(
where a = '{table}'  |
  and {owner}.{table}|
-- end |)");
    ASSERT_EQ(t.lineCount(), 3);
    // build inserts the answers exactly as given, blanks included; nothing here upper-cases them.
    EXPECT_EQ(t.build({{"table", " ZM_CLI "}, {"owner", "O"}}),
              QStringLiteral("where a = ' ZM_CLI '  \r\n  and O. ZM_CLI \r\n-- end "));
    // Places without an answer become empty.
    EXPECT_EQ(t.build({}), QStringLiteral("where a = ''  \r\n  and .\r\n-- end "));
    // Each name is listed once, in the order it first appears, even though "table" is used twice.
    EXPECT_EQ(t.answerNames(), (QStringList{"table", "owner"}));
    // "where a = " (10) + "''" (2) + two blanks (2) = 14, with the place not counted.
    EXPECT_EQ(t.fixedWidth(0), 14);
    // Backslashes, quotes and pipes are fixed text; only the last '|' marks the end.
    const TemplateText path = TemplateText::fromMarked("\nlog={drive}:\\{log}.txt a||b \"x\"|");
    // A '|' followed by more text on the same line is kept as text; only the line's last '|' ends
    // it.
    EXPECT_EQ(path.build({{"drive", "D"}, {"log", "L"}}),
              QStringLiteral("log=D:\\L.txt a||b \"x\""));
}

TEST(TemplateText, RejectsLinesWithoutEndMarkerOrBrokenPlaces) {
    // The second line has no end marker.
    EXPECT_THROW(TemplateText::fromMarked("\nfirst|\nsecond  "), std::invalid_argument);
    // A place that is never closed.
    EXPECT_THROW(TemplateText::fromMarked("\nx = '{table'|"), std::invalid_argument);
    // An upper-case place name is rejected.
    EXPECT_THROW(TemplateText::fromMarked("\nx = '{Table}'|"), std::invalid_argument);
}

TEST(TemplateSettings, DefaultPasswordIsASettingWithTheUsualDefault) {
    qunsetenv("VANTELO_TEMPLATE_PASSWORD");
    // With the variable unset, the setting falls back to "5937".
    EXPECT_EQ(Settings::templatePassword.value(), QStringLiteral("5937"));
    qputenv("VANTELO_TEMPLATE_PASSWORD", "s3cr3t");
    EXPECT_EQ(Settings::templatePassword.value(), QStringLiteral("s3cr3t"));
    qputenv("VANTELO_TEMPLATE_PASSWORD", "");
    // A variable that is set but empty gives an empty password, not the default.
    EXPECT_EQ(Settings::templatePassword.value(), QString());
    qunsetenv("VANTELO_TEMPLATE_PASSWORD");
}
