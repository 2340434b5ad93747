// The scope guard that makes a write all-or-nothing, on a server and on SQLite,
// inside an open transaction and outside one.
#include "enginefixture.h"

#include "engine/transactionguard.h"
#include "support/qtprinters.h"

#include <stdexcept>

namespace {
// A separate Query on the same Database counts the rows, reading the count as text and converting
// it with toInt.
int rows(Database& db, const QString& table) {
    Query q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select count(*) from ") + table);
    q.Open();
    return q.Fields(0)->AsString().toInt();
}
} // namespace

// Each driver runs once alone and once inside an outer transaction. nested() must be true only
// when the outer transaction is open. A guard left by an exception without commit must undo its
// insert and leave the outer state as it was.
TEST_F(EngineDb, TransactionGuardKeepsOnlyCommittedWork) {
    for (const QString alias : {"PG", "LITE"}) {
        for (const bool outer : {false, true}) {
            SCOPED_TRACE((alias + (outer ? " inside a transaction" : " alone")).toStdString());
            auto db = connect(alias);
            const QString table = alias == u"PG" ? schema + QStringLiteral(".g") : "g";
            DriverConnection& conn = db->connection();
            conn.execute(QStringLiteral("create table ") + table + " (x integer)");
            if (outer)
                db->StartTransaction();
            try {
                TransactionGuard guard(*db, QStringLiteral("sp_test"));
                EXPECT_EQ(guard.nested(), outer);
                conn.execute(QStringLiteral("insert into ") + table + " values (1)");
                throw std::runtime_error("failed half way");
            } catch (const std::runtime_error&) {
            }
            EXPECT_EQ(db->InTransaction(), outer);
            EXPECT_EQ(rows(*db, table), 0);
            {
                // After commit, row 2 stays both alone and after the outer Commit. The table is
                // dropped at the end so the next pass can create it again.
                TransactionGuard guard(*db, QStringLiteral("sp_test"));
                conn.execute(QStringLiteral("insert into ") + table + " values (2)");
                guard.commit();
            }
            EXPECT_EQ(db->InTransaction(), outer);
            EXPECT_EQ(rows(*db, table), 1);
            if (outer)
                db->Commit();
            EXPECT_EQ(rows(*db, table), 1);
            conn.execute(QStringLiteral("drop table ") + table);
        }
    }
}
