// One QApplication for every test of an executable, offscreen, with a private
// runtime folder so no test touches the user's desktop session.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    QTemporaryDir runtimeDir;
    runtimeDir.setAutoRemove(true);
    QFile::setPermissions(runtimeDir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and data written by the program under test stay in the run's folder.
    qputenv("XDG_CONFIG_HOME", (runtimeDir.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (runtimeDir.path() + "/data").toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
