// Whether a statement returns rows, asked of each driver before it runs; a
// text the server cannot describe leaves the transaction usable.
#include "enginefixture.h"

#include "engine/engineerror.h"
#include "support/qtprinters.h"

TEST_F(EngineDb, EachDriverTellsWhetherAStatementReturnsRows) {
    const QString t = schema + ".rr";
    admin("CREATE TABLE " + t + " (id int, nome text)");
    admin("INSERT INTO " + t + " VALUES (1, 'a')");
    for (const char* alias : {"PG", "ODBCPG"}) {
        SCOPED_TRACE(alias);
        auto db = connect(alias);
        db->StartTransaction();
        Query q;
        q.setDatabase(db.get());
        const auto ask = [&q](const QString& sql) {
            q.setSQL(sql);
            return q.returnsRows();
        };
        EXPECT_EQ(ask("values (1)"), std::optional<bool>(true));
        EXPECT_EQ(ask("with x as (select 1) select * from x"), std::optional<bool>(true));
        EXPECT_EQ(ask("update " + t + " set nome = 'b' returning id"), std::optional<bool>(true));
        EXPECT_EQ(ask("update " + t + " set nome = 'b'"), std::optional<bool>(false));
        EXPECT_NE(ask("select * from nao_existe_rr"), std::optional<bool>(true));
        // Asking ran nothing, and the failed description left the transaction usable.
        q.setSQL("update " + t + " set nome = 'c' where id = 1");
        EXPECT_NO_THROW(q.ExecSQL());
        EXPECT_TRUE(db->InTransaction());
        db->Rollback();
        EXPECT_EQ(admin("SELECT nome FROM " + t), "a");
    }
}
