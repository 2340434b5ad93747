/*
 * Adds a PostgreSQL server to the main window fixture. SetUp skips without a server, opens a
 * superuser connection and writes the PGTESTE alias. TearDown closes that connection before the
 * base fixture tears down.
 */
#include "support/pgmainwindowfixture.h"

#include "engine/database.h"

#include <QUuid>

void PgMainWindowFixture::SetUp() {
    MainWindowFixture::SetUp();
    const auto server = PgTestServer::fromEnvironment();
    if (!server)
        GTEST_SKIP() << PgTestServer::missingReason().toStdString();
    pg = *server;
    admin = std::make_unique<PgAdmin>(pg);
    ASSERT_TRUE(admin->ok()) << admin->error().toStdString();
    useAliases(QStringLiteral("[PGTESTE]\nDRIVER=PostgreSQL\nHOST=%1\nPORT=%2\nDATABASE=%3\n")
                   .arg(pg.host)
                   .arg(pg.port)
                   .arg(pg.database));
}

void PgMainWindowFixture::closeMainConnection() {
    if (started())
        ui().DBGeral->setConnected(false);
}

void PgMainWindowFixture::TearDown() {
    admin.reset();
    MainWindowFixture::TearDown();
}

QString PgMainWindowFixture::uniqueSuffix() {
    // Id128 gives 32 hex digits with no braces or hyphens, and the first 12 of them make a short
    // random suffix.
    return QUuid::createUuid().toString(QUuid::Id128).left(12);
}
