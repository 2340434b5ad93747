// What real executions against PostgreSQL leave in the SQL history, and an
// unusable history file that must not stop execution.
#include "history/sqlhistory.h"
#include "platform/gui/commandrunner.h"
#include "support/pgmainwindowfixture.h"
#include "support/statewait.h"
#include "widgets/sqleditor.h"

#include "engine/database.h"
#include "engine/query.h"

#include <QDir>
#include <QFile>

namespace {

// Each test gets its own table, named with a unique suffix, holding the ids 1, 2 and 3 and open to
// the test user; TearDown closes the window's connection before the admin connection drops that
// table.
class HistoryDb : public PgMainWindowFixture {
protected:
    void SetUp() override {
        PgMainWindowFixture::SetUp();
        // When the base setup skipped or failed fatally, no table is made; TearDown's DROP uses IF
        // EXISTS, so that case needs nothing more.
        if (IsSkipped() || HasFatalFailure())
            return;
        table = QStringLiteral("h_") + uniqueSuffix();
        admin->exec(QStringLiteral("CREATE TABLE %1 (id int primary key)").arg(table));
        admin->exec(QStringLiteral("INSERT INTO %1 SELECT generate_series(1, 3)").arg(table));
        // Statements typed into the editor run as pg.user rather than through admin, so that user
        // needs rights on the table.
        admin->exec(QStringLiteral("GRANT ALL ON %1 TO \"%2\"").arg(table, pg.user));
    }
    void TearDown() override {
        // Without an admin connection nothing was created here, so only the base TearDown runs.
        if (admin) {
            closeMainConnection();
            admin->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        }
        PgMainWindowFixture::TearDown();
    }
    // Points the history at path through Historico.ini beside the executable, as a [Historico]
    // section with an ARQUIVO key and CRLF line ends; both tests write it before startWith.
    void historyAt(const QString& path) {
        QFile ini(QDir(exeDir()).filePath(QStringLiteral("Historico.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Historico]\r\nARQUIVO=" + path.toLocal8Bit() + "\r\n");
    }
    // Logs in under the alias PGTESTE, which every entry of the first test must carry, and then
    // connects.
    void connectDirect() {
        ui().DBGeral->setLogin(
            LoginParams::forAlias(QStringLiteral("PGTESTE"), pg.user, pg.password));
        ui().DBGeral->setConnected(true);
    }
    // Runs sql as a user would, through the execute button; the result is runCommand's, and the
    // first test expects false for a table that does not exist.
    bool execute(const QString& sql) {
        main().currentEditor()->setText(sql);
        return runCommand([this] { main().btExecClick(); });
    }
    QString table;
};

TEST_F(HistoryDb, ExecutionsAreRecordedWithTheirOutcomeAndNeverThePassword) {
    const QString path = QDir(exeDir()).filePath(QStringLiteral("h/history.db"));
    historyAt(path);
    startWith({});
    connectDirect();
    // The leading blanks and trailing CRLF must not be stored: the recorded text is checked below
    // without them.
    ASSERT_TRUE(execute(QStringLiteral("  select id from %1 order by id\r\n").arg(table)));
    // Of the rows 1, 2 and 3, the condition id > 1 matches two, so the entry must report 2 rows.
    ASSERT_TRUE(execute(QStringLiteral("update %1 set id = id + 10 where id > 1").arg(table)));
    EXPECT_FALSE(execute(QStringLiteral("select * from nao_existe_%1").arg(table)));
    ASSERT_EQ(dlg().messages().size(), 1); // the error display, nothing from the history

    HistoryStore& store = probe().history()->store();
    const QList<HistoryEntry> list = store.entries();
    ASSERT_EQ(list.size(), 3);
    // Newest first.
    EXPECT_EQ(list[0].text, QStringLiteral("select * from nao_existe_%1").arg(table));
    EXPECT_TRUE(list[0].error.contains(QStringLiteral("nao_existe_")))
        << list[0].error.toStdString();
    // A failed execution records -1 rows beside its error text.
    EXPECT_EQ(list[0].rows, -1);
    EXPECT_EQ(list[1].rows, 2); // rows affected
    EXPECT_TRUE(list[1].error.isEmpty());
    EXPECT_EQ(list[2].text, QStringLiteral("select id from %1 order by id").arg(table));
    EXPECT_EQ(list[2].rows, 3);
    // All three rows were fetched, so no further rows are flagged.
    EXPECT_FALSE(list[2].moreRows);
    for (const HistoryEntry& e : list) {
        EXPECT_EQ(e.origin, HistoryEntry::Executed);
        EXPECT_EQ(e.alias, QStringLiteral("PGTESTE"));
        EXPECT_EQ(e.userName, pg.user);
        EXPECT_GE(e.elapsedMs, 0);
        EXPECT_TRUE(e.when.isValid());
    }
    // Any group or other bit counts here; only the owner may have access.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOwner);
    EXPECT_FALSE(QFile::permissions(path) & others);
    // The -wal file is SQLite's write-ahead log beside the database and must be private as well.
    EXPECT_FALSE(QFile::permissions(path + QStringLiteral("-wal")) & others);
    // A history file that was already there, readable by everyone, becomes
    // private too, before anything is written into it.
    const QString earlier = QDir(exeDir()).filePath(QStringLiteral("h/anterior.db"));
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Group and others may read the file before the store opens it.
    ASSERT_TRUE(QFile::setPermissions(earlier, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup |
                                                   QFileDevice::ReadOther));
    {
        // Opening the store must strip those bits; the inner scope closes it before the password
        // check.
        HistoryStore other(earlier);
        ASSERT_TRUE(other.isWorking());
        EXPECT_FALSE(QFile::permissions(earlier) & others);
        EXPECT_FALSE(QFile::permissions(earlier + QStringLiteral("-wal")) & others);
    }

    // Nothing of the password reaches the file or its write-ahead log.
    store.flush();
    QByteArray bytes;
    // After a flush, text may sit only in the write-ahead log, so both files are read; a file that
    // cannot be opened is skipped.
    for (const QString& f : {path, path + QStringLiteral("-wal")}) {
        QFile file(f);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    // An empty read would let the password check pass trivially.
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains(pg.password.toUtf8()));
}

TEST_F(HistoryDb, AnUnusableHistoryIsReportedOnceAndExecutionGoesOn) {
    // A file where the history's folder should be: it can never be created.
    QFile blocker(QDir(exeDir()).filePath(QStringLiteral("bloqueio")));
    // A plain file named bloqueio makes creating a folder of that name fail, which is where the
    // expected message's File exists comes from.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    historyAt(QDir(exeDir()).filePath(QStringLiteral("bloqueio/history.db")));
    startWith({});
    // Lets pending events run so the startup report can reach the dialog recorder.
    pump(50);
    ASSERT_EQ(dlg().messages().size(), 1);
    EXPECT_TRUE(dlg().messages()[0].startsWith(
        QStringLiteral("Não foi possível usar o histórico de SQL. Erro: ")))
        << dlg().messages()[0].toStdString();
    // The folder, and the system's reason why it could not be made.
    EXPECT_TRUE(dlg().messages()[0].endsWith(
        QStringLiteral("Não foi possível criar a pasta %1: File exists")
            .arg(QDir(exeDir()).filePath(QStringLiteral("bloqueio")))))
        << dlg().messages()[0].toStdString();

    connectDirect();
    // Both executions must succeed although the history cannot be written.
    ASSERT_TRUE(execute(QStringLiteral("select id from %1").arg(table)));
    ASSERT_TRUE(execute(QStringLiteral("select count(*) from %1").arg(table)));
    // The history's next write (its timer's work) fails again, silently.
    probe().history()->store().flush();
    pump();
    // Still only the startup message: the later failure adds none.
    EXPECT_EQ(dlg().messages().size(), 1);
    // The last query, count(*), returns a single row.
    EXPECT_EQ(probe().query()->fetchedCount(), 1);
}

} // namespace
