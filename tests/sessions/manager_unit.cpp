// The session manager's statements, the termination statement's guard, the
// account hint and the data module as start-up leaves it.
#include "engine/database.h"
#include "engine/query.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "sessions/tdmgerenciador.h"
#include "sessions/tfrmgerenciador.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

// The SID and serial number go into one quoted literal, joined by a comma. The second case shows
// that a zero SID and an eighteen-digit serial number are both taken exactly as given.
TEST(KillSession, IsBuiltFromTheSidAndSerialNumber) {
    EXPECT_EQ(TDMGerenciador::killSessionSql(QStringLiteral("27"), QStringLiteral("4051")),
              QStringLiteral("ALTER SYSTEM KILL SESSION '27,4051'"));
    EXPECT_EQ(
        TDMGerenciador::killSessionSql(QStringLiteral("0"), QStringLiteral("123456789012345678")),
        QStringLiteral("ALTER SYSTEM KILL SESSION '0,123456789012345678'"));
}

// Each bad value is tried twice: once as the SID with a valid serial, and once as the serial with
// a valid SID. Any statement that comes back is a failure. The refusal message must show both
// values joined by a comma, the way the statement would have joined them.
TEST(KillSession, RefusesAnythingButPlainIntegers) {
    // The list covers surrounding blanks, signs, decimals, exponents, commas, quotes, a trailing
    // newline and non-ASCII digits. The last entry is nineteen digits, one more than the
    // eighteen-digit serial accepted above.
    const QStringList bad = {
        QString(), // an empty list has no current row
        QStringLiteral(" 27"),
        QStringLiteral("27 "),
        QStringLiteral("-27"),
        QStringLiteral("+27"),
        QStringLiteral("2.7"),
        QStringLiteral("27,1"),
        QStringLiteral("1e3"),
        QStringLiteral("27'"),
        QStringLiteral("1' IMMEDIATE --"),
        QStringLiteral("27\n"),
        QString::fromUtf8("２７"),             // digits of another script
        QStringLiteral("1234567890123456789"), // longer than any session number
    };
    for (const QString& value : bad) {
        // The same value is tried in either position, so neither field may be skipped by the
        // guard.
        for (const bool inSid : {true, false}) {
            const QString sid = inSid ? value : QStringLiteral("27");
            const QString serial = inSid ? QStringLiteral("4051") : value;
            try {
                const QString sql = TDMGerenciador::killSessionSql(sid, serial);
                ADD_FAILURE() << "accepted " << sql.toStdString();
            } catch (const AppError& e) {
                // The message repeats the rejected text inside quotes, so an empty value would
                // show as nothing on its side of the comma.
                EXPECT_EQ(e.message(),
                          QStringLiteral("SID e SERIAL# da sessão não são números inteiros: '") +
                              sid + QLatin1Char(',') + serial + QLatin1Char('\''));
            }
        }
    }
}

TEST(SessionList, StatementsAreTheManagersOwn) {
    // The whole text is compared, including its CR LF line ends and the commented-out status
    // filter, so any edit to the listing statement shows here.
    EXPECT_EQ(TDMGerenciador::sessionListSql(),
              QStringLiteral("SELECT \r\n"
                             "     SID, OSUSER, \"SERIAL#\", USERNAME ,PROGRAM,STATUS\r\n"
                             "FROM V$SESSION\r\n"
                             "WHERE\r\n"
                             "      USERNAME IS NOT NULL\r\n"
                             "      AND USERNAME <> 'NDKILL'\r\n"
                             "    --AND STATUS = 'ACTIVE'\r\n"
                             "      ORDER BY USERNAME"));
    EXPECT_EQ(TDMGerenciador::ndkillCheckSql(),
              QStringLiteral("select * from zm_usu where apeusu='NDKILL'"));
}

// Unsetting the variable makes the data module fall back to its default password parameter, which
// is compared below.
TEST(DataModule, IsCreatedUnconnectedWithItsDeclaredParameters) {
    qunsetenv("VANTELO_MANAGER_PASSWORD");
    TDMGerenciador dm;
    EXPECT_EQ(dm.objectName(), QStringLiteral("DMGerenciador"));
    // Building the data module opens no connection; a connection is only made after a login.
    EXPECT_FALSE(dm.DBGerenciador->Connected());
    EXPECT_EQ(dm.DBGerenciador->DatabaseName(), QStringLiteral("ZELMAR"));
    EXPECT_EQ(dm.DBGerenciador->AliasName(), QStringLiteral("ZELMAR"));
    EXPECT_FALSE(dm.DBGerenciador->LoginPrompt());
    EXPECT_EQ(dm.DBGerenciador->Params(),
              (QStringList{QStringLiteral("USER NAME=NDKILL"), QStringLiteral("PASSWORD=5937")}));
    // All three queries must share the one manager connection, name the same database and start
    // closed.
    for (Query* q : {dm.qrProcesso, dm.qrusuario, dm.qrGerenciador}) {
        EXPECT_EQ(q->database(), dm.DBGerenciador) << q->objectName().toStdString();
        EXPECT_EQ(q->DatabaseName(), QStringLiteral("ZELMAR"));
        EXPECT_FALSE(q->Active());
    }
    EXPECT_EQ(dm.qrProcesso->SQL(), TDMGerenciador::sessionListSql());
    EXPECT_EQ(dm.qrusuario->SQL(), TDMGerenciador::ndkillCheckSql());
    // Only the statement's stem is held here until a termination builds the full text from a
    // session's numbers.
    EXPECT_EQ(dm.qrGerenciador->SQL(), QStringLiteral("ALTER SYSTEM KILL SESSION"));
}

TEST(AccountHint, IsEightLinesOfEightyCharactersWithTheClosingMarkAtColumn73) {
    qunsetenv("VANTELO_NDKILL_PASSWORD");
    const QString hint = TfrmGerenciador::accountHint();
    // Splitting on CR LF yields exactly eight pieces only when there is no trailing line break.
    EXPECT_FALSE(hint.endsWith(QLatin1Char('\n')));
    const QStringList lines = hint.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 8);
    // The last entry joins two adjacent literals, so the eighth line is the sentence, a run of
    // spaces and then the closing mark.
    const char* expected[] = {
        "CREATE USER NDKILL IDENTIFIED BY ROOK;",
        "GRANT CONNECT TO NDKILL;",
        "GRANT SELECT_CATALOG_ROLE TO NDKILL;",
        "GRANT ALTER SYSTEM TO NDKILL;",
        "/*-- ************** Query pode ser utilizada apenas em Oracle ********** --*/",
        "/*-- Permite criar usuário NDKILL caso não exista.",
        "     OBS: Utilizar estes comandos no SQL Plus",
        "     No QELVO estes comandos não funcionarão."
        "                           --*/",
    };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(lines[i].size(), 80) << i;
        // leftJustified pads with spaces, so every expected line is compared at its full
        // 80-character width.
        EXPECT_EQ(lines[i], QString::fromUtf8(expected[i]).leftJustified(80)) << i;
    }
    // indexOf counts from zero, so index 72 is the 73rd column.
    EXPECT_EQ(lines[7].indexOf(QStringLiteral("--*/")), 72); // columns 73 to 76
}

TEST(ManagerSettings, PasswordsComeFromTheEnvironmentWithTheirUsualDefaults) {
    qunsetenv("VANTELO_MANAGER_PASSWORD");
    qunsetenv("VANTELO_NDKILL_PASSWORD");
    EXPECT_EQ(Settings::managerPassword.value(), QStringLiteral("5937"));
    EXPECT_EQ(Settings::ndkillPassword.value(), QStringLiteral("ROOK"));
    qputenv("VANTELO_MANAGER_PASSWORD", "outra");
    qputenv("VANTELO_NDKILL_PASSWORD", "");
    EXPECT_EQ(Settings::managerPassword.value(), QStringLiteral("outra"));
    EXPECT_EQ(Settings::ndkillPassword.value(), QString()); // set, even to nothing
    // The hint reads the password setting when it is called, so an empty setting leaves nothing
    // between BY and the semicolon.
    EXPECT_TRUE(TfrmGerenciador::accountHint().startsWith(
        QStringLiteral("CREATE USER NDKILL IDENTIFIED BY ;")));
    // Both variables are cleared again so later tests see the defaults.
    qunsetenv("VANTELO_MANAGER_PASSWORD");
    qunsetenv("VANTELO_NDKILL_PASSWORD");
}
