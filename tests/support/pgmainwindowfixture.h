#pragma once

#include "support/mainwindowfixture.h"
#include "support/pgtest.h"

#include <memory>

// A main window whose engine has the alias PGTESTE on the test PostgreSQL,
// with a superuser connection for setting up and checking the server. Skips
// the test without a server. Derived fixtures create their tables in SetUp
// after calling this one's, then start the window with startWith().
class PgMainWindowFixture : public MainWindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Closes the main connection before the fixture's tables are dropped.
    void closeMainConnection();
    static QString uniqueSuffix();

    PgTestServer pg;
    std::unique_ptr<PgAdmin> admin;
};
