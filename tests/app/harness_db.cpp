#include "support/pgtest.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

// The test server that scripts/test starts answers with password
// authentication on 127.0.0.1.
TEST(TestServer, AcceptsTheTestRoleAndRefusesAWrongPassword) {
    VANTELO_REQUIRE_PG(pg);
    PGconn* ok = PQconnectdb(pg.conninfo().toUtf8().constData());
    ASSERT_EQ(PQstatus(ok), CONNECTION_OK) << PQerrorMessage(ok);
    PGresult* r = PQexec(ok, "select current_user, inet_server_addr()::text");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    EXPECT_EQ(QString::fromUtf8(PQgetvalue(r, 0, 0)), pg.user);
    EXPECT_EQ(QString::fromUtf8(PQgetvalue(r, 0, 1)), QStringLiteral("127.0.0.1/32"));
    PQclear(r);
    PQfinish(ok);

    // Only the password differs from the working settings, so the refusal can come from nothing
    // else.
    PgTestServer wrong = pg;
    wrong.password = QStringLiteral("not-the-password");
    PGconn* refused = PQconnectdb(wrong.conninfo().toUtf8().constData());
    EXPECT_NE(PQstatus(refused), CONNECTION_OK);
    EXPECT_TRUE(QString::fromUtf8(PQerrorMessage(refused))
                    .contains(QStringLiteral("password authentication failed")));
    PQfinish(refused);
}
