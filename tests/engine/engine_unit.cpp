// Pure logic of the engine: type names and table, alias file, live-select
// shapes, value texts and the row store.
#include "engine/aliasstore.h"
#include "engine/database.h"
#include "engine/driver.h"
#include "engine/engineerror.h"
#include "engine/fieldtype.h"
#include "engine/liveselect.h"
#include "engine/loginparams.h"
#include "engine/odbcconnectstring.h"
#include "engine/odbcdriver.h"
#include "engine/odbcvalues.h"
#include "engine/rowstore.h"
#include "engine/session.h"
#include "engine/valuetext.h"
#include "support/qtprinters.h"
#include "support/typeprinters.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// declaredFieldShape maps a declared type to a field type and a size. For numerics the size is the
// scale, for strings the length, and otherwise 0. Precision 10 gives ftBCD while precision 20
// gives ftFMTBcd.
TEST(FieldTypeTable, DeclaredTypesMatchTheServerTypes) {
    struct Case {
        const char* declared;
        TFieldType type;
        int size;
    } cases[] = {
        {"integer", ftInteger, 0},
        {"bigint", ftLargeint, 0},
        {"smallint", ftSmallint, 0},
        {"numeric(10,2)", ftBCD, 2},
        {"NUMERIC(20, 6)", ftFMTBcd, 6},
        {"varchar(30)", ftString, 30},
        {"character varying(30)", ftString, 30},
        {"char(5)", ftFixedChar, 5},
        {"text", ftMemo, 0},
        {"date", ftDate, 0},
        {"time", ftTime, 0},
        {"timestamp(6)", ftDateTime, 0},
        {"boolean", ftBoolean, 0},
        {"bytea", ftBlob, 0},
        {"double precision", ftFloat, 0},
        {"blob", ftBlob, 0},
    };
    for (const Case& c : cases) {
        const FieldShape s = declaredFieldShape(QString::fromLatin1(c.declared));
        // The types are compared through fieldTypeName, so a failure prints names rather than enum
        // values.
        EXPECT_EQ(fieldTypeName(s.type), fieldTypeName(c.type)) << c.declared;
        EXPECT_EQ(s.size, c.size) << c.declared;
    }
    // The same table for PostgreSQL oids with their type modifiers.
    EXPECT_EQ(pgFieldShape(1700, ((10 << 16) | 2) + 4).type, ftBCD);
    EXPECT_EQ(pgFieldShape(1700, ((20 << 16) | 6) + 4).size, 6);
    // A varchar or char modifier is the length plus 4, so 34 gives 30 and 9 gives 5.
    EXPECT_EQ(pgFieldShape(1043, 34).size, 30);
    EXPECT_EQ(pgFieldShape(1042, 9).size, 5);
}

TEST(AliasFile, KeepsTheFileOrderAndFindsNamesWithoutCase) {
    // The text mixes comments starting with ; and #, blank lines, CRLF endings and spaces around
    // the equals sign. Key lookups such as HOST against host ignore case.
    const AliasStore s = AliasStore::parse(
        "; support aliases\n[ZELMAR]\nDRIVER=ORACLE\nSERVER = PROD\n\n[pg_loja]\r\n"
        "DRIVER=PostgreSQL\r\nhost=db1\r\n# note\n[Arquivo]\nDRIVER=SQLITE\nPATH=/x/y.db\n");
    Session session(s);
    EXPECT_EQ(session.GetAliasNames(), QStringList({"ZELMAR", "pg_loja", "Arquivo"}));
    EXPECT_EQ(session.GetAliasDriverName("PG_LOJA"), "PostgreSQL");
    EXPECT_EQ(s.find("zelmar")->value("SERVER"), "PROD");
    EXPECT_EQ(s.find("pg_loja")->value("HOST"), "db1");
    try {
        // An unknown alias must raise an error that names it, not return an empty driver.
        session.GetAliasDriverName("NOPE");
        FAIL() << "an unknown alias must raise";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains("NOPE")) << e.what();
    }
}

TEST(AliasFile, ARepeatedSectionKeepsItsKeysUnderItsOwnName) {
    // [rsx] repeats [RSX] in another case. Its keys join the first section under the first name:
    // the new HOST is added, while the existing DATABASE keeps rsx.
    const AliasStore s =
        AliasStore::parse("[RSX]\nDRIVER=PostgreSQL\nDATABASE=rsx\n"
                          "[RSY]\nDRIVER=PostgreSQL\nDATABASE=rsy\n"
                          "[rsx]\nHOST=db-x\nDATABASE=outra\n"
                          "[Loj\u00e3o]\nDRIVER=SQLITE\n[LOJ\u00c3O]\nPATH=/l.db\n");
    Session session(s);
    // The two repeated sections add no names, so only three remain.
    EXPECT_EQ(session.GetAliasNames(), QStringList({"RSX", "RSY", "Loj\u00e3o"}));
    // RSY lies between the two RSX sections and keeps only its own keys, in file order.
    EXPECT_EQ(s.find("RSY")->keys,
              (QList<QPair<QString, QString>>{{"DRIVER", "PostgreSQL"}, {"DATABASE", "rsy"}}));
    EXPECT_EQ(s.find("rsx")->value("HOST"), "db-x");
    EXPECT_EQ(s.find("RSX")->value("DATABASE"), "rsx"); // the first value of a key holds
    // Accented letters compare without case too: the login upper-cases them.
    ASSERT_NE(s.find("LOJ\u00c3O"), nullptr);
    EXPECT_EQ(s.find("LOJ\u00c3O")->value("PATH"), "/l.db");
    EXPECT_EQ(session.GetAliasDriverName("loj\u00e3o"), "SQLITE");
}

// The drivers get the typed values, so nothing in a password is read back
// as another line, and a server text given to an alias login reaches none.
TEST(LoginParameters, TheDatabaseKeepsTheTypedValuesUnderAnotherAlias) {
    // There is a server login, an alias-kind login that still carries server text, and a password
    // holding a newline and text shaped like a key.
    const LoginParams logins[] = {
        LoginParams::forServer("ORA", "TNS01", "ANA", "segredo"),
        {"DEMO", "TNS01", "JO\u00c3O", "x", LoginParams::Kind::Alias, QString()},
        LoginParams::forAlias("PG", "eu", "\nSERVER NAME=b=c"),
    };
    for (const LoginParams& login : logins) {
        SCOPED_TRACE(login.alias.toStdString());
        Database db;
        db.setLogin(login);
        EXPECT_EQ(db.AliasName(), login.alias);
        // Another alias keeps the login's server, user and password.
        db.setAliasName("OUTRO");
        EXPECT_EQ(db.login().alias, "OUTRO");
        // serverName() gives the server only for a Server login; the alias login's TNS01 yields an
        // empty string.
        EXPECT_EQ(db.login().serverName(),
                  login.kind == LoginParams::Kind::Server ? login.server : QString());
        EXPECT_EQ(db.login().user, login.user);
        // The password, newline included, is kept exactly through the change of alias.
        EXPECT_EQ(db.login().password, login.password);
    }
}

// The role names a login tries for a typed name, the same for the window
// (an upper-case field that remembers the typing), the session manager and
// the exporter (the name as given).
TEST(LoginParameters, TheRoleNamesTriedForATypedName) {
    // The candidates are the name as typed, then upper case, then lower case, each only once. For
    // ana, the lower form repeats the typed one and is dropped.
    EXPECT_EQ(LoginParams::userCandidates("Maria"), (QStringList{"Maria", "MARIA", "maria"}));
    EXPECT_EQ(LoginParams::userCandidates("jo\u00e3o"), (QStringList{"jo\u00e3o", "JO\u00c3O"}));
    EXPECT_EQ(LoginParams::userCandidates("JO\u00c3O"),
              (QStringList{"JO\u00c3O", "jo\u00c3o", "jo\u00e3o"}));
    EXPECT_EQ(LoginParams::userCandidates("ana"), (QStringList{"ana", "ANA"}));
    // An empty name still gives one candidate, the empty one.
    EXPECT_EQ(LoginParams::userCandidates(""), (QStringList{""}));
    LoginParams window = LoginParams::forAlias("PG", "MARIA", "x");
    // The window stores MARIA but remembers Maria as typed, so its candidates must equal those of
    // an exporter given Maria.
    window.typedUser = "Maria";
    const LoginParams exporter = LoginParams::forAlias("PG", "Maria", "x");
    EXPECT_EQ(window.userCandidates(), exporter.userCandidates());
    // A field filled from a setting: its text is the name as typed.
    EXPECT_EQ(LoginParams::forAlias("PG", "MARIA", "x").userCandidates(),
              (QStringList{"MARIA", "maria"}));
}

// Each built string ends with CommLog=0;Debug=0 unless the alias sets either one. The password is
// braced with each } doubled, so a;b}c becomes {a;b}}c}.
TEST(OdbcConnectionString, EveryOdbcConnectionSwitchesTheDriverLogOffUnlessTheAliasAsks) {
    struct Case {
        const char* key;
        const char* value;
        const char* options;
        const char* string; // what the driver manager gets
    } cases[] = {
        {"ODBC DRIVER", "PostgreSQL Unicode", "Server=h;Database=d",
         "DRIVER=PostgreSQL Unicode;Server=h;Database=d;UseDeclareFetch=1;Fetch=2000;CommLog=0;"
         "Debug=0;UID=ana;PWD={a;b}}c}"},
        {"ODBC DRIVER", "SQLite3", "Database=/x.db",
         "DRIVER=SQLite3;Database=/x.db;BigInt=1;NoCreat=1;CommLog=0;Debug=0;UID=ana;"
         "PWD={a;b}}c}"},
        // The driver manager gets one DSN=, whatever the alias form.
        {"DSN", "loja", "", "DSN=loja;CommLog=0;Debug=0;UID=ana;PWD={a;b}}c}"},
        {"CONNECT STRING", "DSN=loja;Database=d", "",
         "DSN=loja;Database=d;CommLog=0;Debug=0;UID=ana;PWD={a;b}}c}"},
        {"CONNECT STRING", "Driver={PostgreSQL Unicode};Server=h", "",
         "Driver={PostgreSQL Unicode};Server=h;UseDeclareFetch=1;Fetch=2000;CommLog=0;Debug=0;"
         "UID=ana;PWD={a;b}}c}"},
        // An alias that asks for a log keeps it.
        {"DSN", "loja", "CommLog=1", "DSN=loja;CommLog=1;UID=ana;PWD={a;b}}c}"},
        {"CONNECT STRING", "DSN=loja; debug = 1", "", "DSN=loja; debug = 1;UID=ana;PWD={a;b}}c}"},
    };
    for (const Case& c : cases) {
        ConnectSettings s;
        s.kind = DriverKind::Odbc;
        s.aliasKeys = {{c.key, c.value}};
        // ODBC OPTIONS is appended only when a case gives options.
        if (*c.options)
            s.aliasKeys.append(
                qMakePair(QStringLiteral("ODBC OPTIONS"), QString::fromUtf8(c.options)));
        s.userName = "ana";
        s.password = "a;b}c";
        EXPECT_EQ(OdbcConnectString::build(s, false), c.string) << c.value;
    }
    // Oracle: the login's server under the alias's key, DBQ by default.
    ConnectSettings ora;
    ora.kind = DriverKind::Oracle;
    ora.aliasKeys = {{"ODBC DRIVER", "Oracle 19 ODBC driver"}};
    ora.serverName = "ZELMAR";
    ora.userName = "ana";
    // With no key naming the server, the Oracle login's server goes under DBQ, and no PWD is
    // written because no password was set.
    EXPECT_EQ(OdbcConnectString::build(ora, true),
              "DRIVER=Oracle 19 ODBC driver;DBQ=ZELMAR;CommLog=0;Debug=0;UID=ana");
    // ODBC SERVER KEY moves the server under Database. The value a b;c has a semicolon, so it is
    // braced.
    ora.aliasKeys.append(qMakePair(QStringLiteral("ODBC SERVER KEY"), QStringLiteral("Database")));
    ora.serverName = "a b;c";
    EXPECT_EQ(OdbcConnectString::build(ora, true),
              "DRIVER=Oracle 19 ODBC driver;Database={a b;c};CommLog=0;Debug=0;UID=ana");
}

TEST(AliasFile, WithoutAFileOnlyTheDemoAlias) {
    // A path with no file still gives one alias, the built-in DEMO using SQLITE.
    const AliasStore s = AliasStore::load("/nonexistent/aliases.ini");
    ASSERT_EQ(s.aliases().size(), 1);
    EXPECT_EQ(s.aliases()[0].name, "DEMO");
    EXPECT_EQ(s.aliases()[0].driverName(), "SQLITE");
}

TEST(AliasFile, TheDemoAliasFollowsTheFilesAliasesUnlessTheFileHasOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("aliases.ini");
    const auto write = [&](const char* text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The QFile closes when the lambda returns, so load reads the whole text. WriteOnly also
        // truncates the earlier contents.
        f.write(text);
    };
    write("[LOJA]\nDRIVER=PostgreSQL\nHOST=db1\n");
    AliasStore s = AliasStore::load(path);
    ASSERT_EQ(s.aliases().size(), 2);
    EXPECT_EQ(s.aliases()[0].name, "LOJA");
    // When the file has no DEMO of its own, the built-in one is added after the file's aliases.
    EXPECT_EQ(s.aliases()[1].name, "DEMO");
    EXPECT_EQ(s.find("demo")->driverName(), "SQLITE");

    write("[Demo]\nDRIVER=PostgreSQL\nHOST=db2\n[LOJA]\nDRIVER=PostgreSQL\n");
    s = AliasStore::load(path);
    ASSERT_EQ(s.aliases().size(), 2);
    // The file's [Demo] matches DEMO without case and takes its place. The count stays 2, and HOST
    // comes from the file.
    EXPECT_EQ(s.find("DEMO")->value("HOST"), "db2");
}

// Only a plain select from one table is live. The table keeps its schema and quotes but loses its
// alias, and a subquery in WHERE or a comma inside a comment is accepted.
TEST(LiveSelectShape, PlainColumnsOfOneTableOnly) {
    struct Case {
        const char* sql;
        bool live;
        const char* table;
    } cases[] = {
        {"select * from zm_cli", true, "zm_cli"},
        {"SELECT codcli, nomcli AS nome FROM s.zm_cli c WHERE codcli > 3 ORDER BY 2;", true,
         "s.zm_cli"},
        {"select c.* from zm_cli c where nomcli in (select x from y, z)", true, "zm_cli"},
        {"select \"Cod\" from \"Tab\" -- comment, join", true, "\"Tab\""},
        {"select a.x from a join b on a.id = b.id", false, ""},
        {"select a.x from a, b", false, ""},
        {"select count(*) from a", false, ""},
        {"select distinct x from a", false, ""},
        {"select x from a group by x", false, ""},
        {"select x || 'y' from a", false, ""},
        {"select x from a union select x from b", false, ""},
        {"select x from (select x from a) q", false, ""},
        {"update a set x = 1", false, ""},
        {"select 'from b, c' as x, y from a", false, ""},
    };
    for (const Case& c : cases) {
        const LiveSelect s = LiveSelect::parse(QString::fromLatin1(c.sql));
        EXPECT_EQ(s.ok, c.live) << c.sql << " " << s.reason.toStdString();
        if (c.live)
            EXPECT_EQ(s.table, QString::fromLatin1(c.table)) << c.sql;
        else
            EXPECT_FALSE(s.reason.isEmpty()) << c.sql;
    }
}

TEST(ValueText, RegionalDisplayAndExactInput) {
    QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Without the group separator, the Brazilian locale gives a comma decimal and dd/MM/yyyy
    // dates. canonicalFromText turns that text back into the stored form.
    br.setNumberOptions(QLocale::OmitGroupSeparator);
    EXPECT_EQ(displayText(ftFMTBcd, "12345678901234.123456", br), "12345678901234,123456");
    EXPECT_EQ(displayText(ftDate, "2024-02-29", br), "29/02/2024");
    EXPECT_EQ(displayText(ftDateTime, "2024-02-29 23:59:58.000001", br),
              "29/02/2024 23:59:58.000001");
    EXPECT_EQ(displayText(ftFloat, "0.1", br), "0,1");
    EXPECT_EQ(displayText(ftFixedChar, "ab   ", br), "ab   ");
    EXPECT_EQ(canonicalFromText(ftFMTBcd, "12345678901234,123456", br), "12345678901234.123456");
    EXPECT_EQ(canonicalFromText(ftDateTime, "29/02/2024 23:59:58.000001", br),
              "2024-02-29 23:59:58.000001");
    // ISO input is accepted as well as the locale's own date form.
    EXPECT_EQ(canonicalFromText(ftDate, "2024-02-29", br), "2024-02-29");
    EXPECT_EQ(canonicalFromText(ftBoolean, "Sim", br), "t");
    EXPECT_THROW(canonicalFromText(ftInteger, "12a", br), EngineError);
    EXPECT_THROW(canonicalFromText(ftBCD, "1,2,3", br), EngineError);
    EXPECT_EQ(typedValue(ftDate, "2024-02-29").toDate(), QDate(2024, 2, 29));
    // Each occurrence of the secret is replaced by four asterisks.
    EXPECT_EQ(withoutSecret("bad pw s3cr3t! for s3cr3t!", "s3cr3t!"), "bad pw **** for ****");
}

// ODBC text taken as the driver's bytes only when they are well-formed
// UTF-8; anything else goes back to the driver's UTF-16.
// The bytes a driver hands over are taken as text only when they are UTF-8.
TEST(OdbcText, Latin1BytesAreNotUtf8) {
    // 0xE9 starts a three-byte UTF-8 sequence, but the text ends right after it, so these bytes
    // must not pass as UTF-8.
    const QByteArray latin1("caf\xE9");
    EXPECT_FALSE(OdbcValues::isUtf8(latin1.constData(), latin1.size()));
}

TEST(RowStoreCells, NullEmptyReplaceInsertRemove) {
    RowStore s(3);
    // big is 3 MiB. empty is a non-null empty value, which must be kept apart from null.
    const QByteArray a("alpha"), big(3 << 20, 'x'), empty;
    CellRef r1[] = {CellRef::of(a), CellRef::null(), CellRef::of(empty)};
    CellRef r2[] = {CellRef::of(big), CellRef::of(a), CellRef::null()};
    s.appendRow(r1);
    s.appendRow(r2);
    EXPECT_EQ(s.cell(0, 0), "alpha");
    EXPECT_TRUE(s.isNull(0, 1));
    EXPECT_FALSE(s.isNull(0, 2));
    EXPECT_EQ(s.cell(0, 2).size(), 0);
    EXPECT_EQ(s.cell(1, 0).size(), big.size());
    // Traced: [r1, r2] becomes [r2, r1, r2] after the insert, then [r2, r1, r1] after the replace,
    // then [r2, r1] after the remove. Both checked cells are therefore alpha.
    s.insertRow(0, r2);
    s.replaceRow(2, r1);
    s.removeRow(1);
    ASSERT_EQ(s.rowCount(), 2);
    EXPECT_EQ(s.cell(0, 1), "alpha");
    EXPECT_EQ(s.cell(1, 0), "alpha");
}

// Blocks handed over whole keep their rows in order and their cells exact,
// whether they arrive short (copied into the room left) or spanning chunks
// (taken over); the store goes on taking rows after them.
TEST(RowStoreCells, BlocksHandedOverKeepEveryRow) {
    RowStore s(2);
    const QByteArray wide(700 << 10, 'w'); // two of them never share a chunk
    int expected = 0;
    std::vector<QByteArray> second; // "-" for null
    // Each block is built in its own store and numbered on from expected. Every third row, counted
    // from 0, has a null second cell, and second records what each row must hold.
    const auto block = [&](int rows, bool wideRows) {
        RowStore b(2);
        for (int i = 0; i < rows; ++i) {
            const QByteArray n = QByteArray::number(expected + i);
            const bool null = i % 3 == 0;
            second.push_back(null ? QByteArray("-") : wideRows ? wide : n);
            CellRef row[] = {CellRef::of(n), null ? CellRef::null() : CellRef::of(second.back())};
            b.appendRow(row);
        }
        // The block is moved in whole, and the source store must be left with no rows.
        s.appendRows(std::move(b));
        EXPECT_EQ(b.rowCount(), 0);
        expected += rows;
    };
    block(1, false);
    block(100, false);
    // An empty block must add nothing and must not upset the rows that follow.
    block(0, false);
    block(5, true);
    block(3, false);
    const QByteArray last("z");
    CellRef row[] = {CellRef::of(last), CellRef::of(QByteArray())};
    s.appendRow(row);
    ASSERT_EQ(s.rowCount(), expected + 1);
    for (int r = 0; r < expected; ++r) {
        ASSERT_EQ(s.cell(r, 0), QByteArray::number(r)) << r;
        const bool null = second[size_t(r)] == "-";
        ASSERT_EQ(s.isNull(r, 1), null) << r;
        if (!null) {
            ASSERT_EQ(s.cell(r, 1), second[size_t(r)]) << r;
        }
    }
    EXPECT_EQ(s.cell(expected, 0), "z");
    EXPECT_FALSE(s.isNull(expected, 1));

    // Copies of some rows, the wide ones among them, keep their cells too.
    RowStore copies(2);
    // Blocks of 1 and 100 fill rows 0 to 100 and the wide block holds rows 101 to 105, so this
    // copy takes the last narrow row and all five wide ones, null row 101 included.
    s.copyRows(100, 6, copies);
    ASSERT_EQ(copies.rowCount(), 6);
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(copies.cell(r, 0), s.cell(100 + r, 0));
        EXPECT_EQ(copies.isNull(r, 1), s.isNull(100 + r, 1));
        EXPECT_EQ(copies.cell(r, 1), s.cell(100 + r, 1));
    }
}

// Dates, times and timestamps shown as QLocale writes them, in locales whose
// formats take the compiled way and in those that keep QLocale's; text that
// is not plain ISO keeps its earlier display.
TEST(DisplayText, DatesAndTimesAsQLocaleWritesThem) {
    const QLocale locales[] = {QLocale::c(),
                               QLocale(QLocale::Portuguese, QLocale::Brazil),
                               QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::Arabic, QLocale::Egypt),
                               QLocale(QLocale::Japanese, QLocale::Japan)};
    for (const QLocale& locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        // The expected time format is the locale's long format with the time zone letter t removed
        // and the spaces trimmed.
        QString timeFormat = locale.timeFormat(QLocale::LongFormat);
        timeFormat.remove(QLatin1Char('t'));
        timeFormat = timeFormat.trimmed();
        for (const QDate& d :
             {QDate(2024, 2, 29), QDate(1899, 12, 30), QDate(1000, 1, 9), QDate(2031, 10, 5)}) {
            const QByteArray iso = d.toString(Qt::ISODate).toLatin1();
            const QString date = locale.toString(d, QLocale::ShortFormat);
            EXPECT_EQ(displayText(ftDate, iso, locale), date);
            const QTime t(13, 4, 59);
            const QString time = locale.toString(t, timeFormat);
            EXPECT_EQ(displayText(ftTime, "13:04:59", locale), time);
            EXPECT_EQ(displayText(ftDateTime, iso + " 13:04:59", locale), date + ' ' + time);
            EXPECT_EQ(displayText(ftDateTime, iso + " 13:04:59.250", locale),
                      date + ' ' + time + ".250");
            EXPECT_EQ(displayText(ftDateTime, iso + " 13:04:59.000", locale), date + ' ' + time);
            EXPECT_EQ(displayText(ftTimeStamp, iso + " 13:04:59.5+02", locale),
                      date + ' ' + time + ".5+02");
        }
        // Text that is not plain ISO, such as infinity or 24:00:00, is shown unchanged.
        EXPECT_EQ(displayText(ftDateTime, "infinity", locale), "infinity");
        EXPECT_EQ(displayText(ftTime, "24:00:00", locale), "24:00:00");
    }
}

// Readers on threads of their own make and drop databases while the window
// finds its own by name.
TEST(DatabaseRegistry, ThreadsMakeAndDropDatabasesWhileTheWindowFindsOneByName) {
    Database main;
    // findByName below matches this name without regard to case.
    main.setDatabaseName(QStringLiteral("Geral"));
    std::atomic<int> finished = 0;
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            // Many at once, so the registry grows and shrinks.
            for (int i = 0; i < 1000; ++i) {
                // Sixty-four databases live at once and are destroyed when the scope ends, so the
                // registry grows and shrinks while it is being searched.
                std::vector<std::unique_ptr<Database>> some(64);
                for (auto& d : some)
                    d = std::make_unique<Database>();
            }
            ++finished;
        });
    int missed = 0;
    // The window keeps looking up its own database until all four readers finish, and every miss
    // is counted; none is allowed.
    while (finished < 4)
        missed += Database::findByName(QStringLiteral("geral")) != &main;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(Database::findByName(QStringLiteral("Geral")), &main);
    // A name that no database carries gives a null pointer.
    EXPECT_EQ(Database::findByName(QStringLiteral("outro")), nullptr);
}
