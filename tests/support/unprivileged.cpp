/*
 * Reruns the current GoogleTest test as user nobody when the tests run as root, in a child copy of
 * this test program, and reports how that went. setpriv switches the child's user and group ids.
 * The child's merged output decides whether the test really ran, skipped itself, or never started.
 */
#include "support/unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

UnprivilegedRun runUnprivileged() {
    // When not running as root, nothing is spawned and a default-constructed result is returned.
    if (geteuid() != 0)
        return {};
    auto impossible = [](const QString& why) {
        return UnprivilegedRun{UnprivilegedRun::Impossible, -1,
                               QStringLiteral("Needs an unprivileged user, and root cannot run "
                                              "it as one here: ") +
                                   why};
    };
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return impossible(QStringLiteral("setpriv (util-linux) is not installed."));
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        return impossible(QStringLiteral("there is no user nobody."));

    // The filter picks out just this test as Suite.Name, and the child runs the same executable.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QDir::tempPath());
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(QDir::tempPath());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv,
                {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                 QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                 QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name())),
                 QStringLiteral("--gtest_color=no")});
    if (!child.waitForStarted())
        return impossible(child.errorString());
    // The child gets four minutes. One still running after that is killed and reported as timed
    // out, with exit code -1.
    child.waitForFinished(240000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
        return {UnprivilegedRun::RanInChild, -1, QStringLiteral("timed out:\n") + output};
    }
    // The program itself out of nobody's reach (a build folder under /root).
    if (!output.contains(QLatin1String("[==========]")))
        return impossible(QStringLiteral("the test program did not start as nobody:\n") + output);
    // The child runs exactly one test, so GoogleTest's summary of one skipped test means the test
    // skipped itself as nobody.
    if (output.contains(QLatin1String("[  SKIPPED ] 1 test")))
        return {UnprivilegedRun::Impossible, -1, QStringLiteral("Skipped as nobody:\n") + output};
    // A crash gives -1. Otherwise the child's own exit code is used, which GoogleTest makes
    // nonzero when the test failed.
    const int code = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return {UnprivilegedRun::RanInChild, code, QStringLiteral("as nobody:\n") + output};
}
