#pragma once

// Paths that depend on the user's rights (a file that may not be written)
// mean nothing to root, who may write every file, and the tests run as root
// in CI. As root, the running test is run again by this test program as the
// user nobody, in a child process, and its outcome reported here; as anyone
// else it simply runs here.
#include <QString>
#include <gtest/gtest.h>

struct UnprivilegedRun {
    enum Outcome { RunHere, RanInChild, Impossible };
    Outcome outcome = RunHere;
    int exitCode = 0;
    QString output; // the child's report, or why it could not run
};

UnprivilegedRun runUnprivileged();

// The first statement of such a test: after the child's run the test body
// returns with the child's failures reported; where root cannot run it as
// another user, the test is skipped with the reason.
#define VANTELO_RUN_UNPRIVILEGED()                                                                 \
    do {                                                                                           \
        const UnprivilegedRun unprivileged_ = runUnprivileged();                                   \
        if (unprivileged_.outcome == UnprivilegedRun::Impossible)                                  \
            GTEST_SKIP() << unprivileged_.output.toStdString();                                    \
        if (unprivileged_.outcome == UnprivilegedRun::RanInChild) {                                \
            EXPECT_EQ(unprivileged_.exitCode, 0) << unprivileged_.output.toStdString();            \
            return;                                                                                \
        }                                                                                          \
    } while (false)
