// A statement running on a connection's thread is cancelled from the
// waiting thread, on every driver, inside and outside a transaction; the
// connection (and the transaction) stay usable.
#include "enginefixture.h"

#include "engine/engineerror.h"

#include <atomic>
#include <thread>

namespace {

struct CancelCase {
    const char* alias;
    bool inTransaction;
};

std::string caseName(const ::testing::TestParamInfo<CancelCase>& info) {
    return std::string(info.param.alias) + (info.param.inTransaction ? "_InTransaction" : "_Alone");
}

} // namespace

class CancelDb : public EngineDb, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelDb, ALongStatementIsCancelledAndTheConnectionGoesOn) {
    const CancelCase c = GetParam();
    const bool sqlite = QString::fromLatin1(c.alias) == u"LITE";
    auto db = connect(QString::fromLatin1(c.alias));
    ASSERT_TRUE(db->Connected());
    if (c.inTransaction)
        db->StartTransaction();
    Query q;
    q.setDatabase(db.get());
    q.setSQL(sqlite ? QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 "
                                     "from c where x < 2000000000) select count(*) from c")
                    : QStringLiteral("select pg_sleep(30), 'cancel_%1'").arg(schema));

    // The other thread cancels once the statement runs: on PostgreSQL when
    // the server shows it active, on SQLite by interrupting until it ends.
    std::atomic<bool> ended = false;
    DriverConnection& conn = db->connection();
    const QByteArray conninfo = pg->conninfo().toUtf8();
    std::thread canceller([&] {
        PGconn* watch = sqlite ? nullptr : PQconnectdb(conninfo.constData());
        while (!ended) {
            bool running = sqlite;
            if (watch) {
                // Tests run side by side on the server: this one's own marker.
                const QByteArray sql = "select count(*) from pg_stat_activity where state = "
                                       "'active' and pid <> pg_backend_pid() and query like "
                                       "'%cancel_" +
                                       schema.toUtf8() + "''%'";
                PGresult* r = PQexec(watch, sql.constData());
                running = PQntuples(r) == 1 && QByteArray(PQgetvalue(r, 0, 0)) == "1";
                PQclear(r);
            }
            if (running) {
                conn.cancel();
                if (!sqlite)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (watch)
            PQfinish(watch);
    });
    QString message;
    try {
        q.Open();
    } catch (const EngineError& e) {
        message = e.message();
    }
    ended = true;
    canceller.join();
    EXPECT_TRUE(message.contains(sqlite
                                     ? QStringLiteral("interrupted")
                                     : QStringLiteral("canceling statement due to user request")))
        << message.toStdString();
    EXPECT_FALSE(q.Active());

    EXPECT_EQ(db->InTransaction(), c.inTransaction);
    q.setSQL(QStringLiteral("select 42"));
    q.Open();
    EXPECT_EQ(q.text(0, 0), "42");
    q.Close();
    if (c.inTransaction)
        db->Commit();
    EXPECT_TRUE(db->Connected());
}

INSTANTIATE_TEST_SUITE_P(Drivers, CancelDb,
                         ::testing::Values(CancelCase{"PG", false}, CancelCase{"PG", true},
                                           CancelCase{"ODBCPG", false}, CancelCase{"ODBCPG", true},
                                           CancelCase{"LITE", false}, CancelCase{"LITE", true}),
                         caseName);

// Readers on threads of their own open and drop their connection while the
// window's thread cancels them at any moment: a cancel never reaches a
// connection being dropped (run under the sanitizers too).
TEST_F(EngineDb, ACancelFromAnotherThreadWhileTheConnectionOpensAndCloses) {
    for (const char* alias : {"LITE", "PG"}) {
        auto db = connect(QString::fromLatin1(alias), false);
        DatabaseCancelSlot slot;
        std::atomic<bool> ended = false;
        std::thread canceller([&] {
            while (!ended) {
                slot.cancel();
                db->cancel();
                // Paced: each cancel on PostgreSQL is a connection of its own.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        {
            DatabaseCancelSlot::Attached attached(slot, *db);
            for (int i = 0; i < 30; ++i) {
                try {
                    db->Open();
                    db->connection().execute(QStringLiteral("select 1"));
                } catch (const EngineError&) {
                    // cancelled before it ended: what the canceller is for
                }
                db->Close();
            }
        }
        ended = true;
        canceller.join();
        EXPECT_FALSE(db->Connected()) << alias;
    }
}
