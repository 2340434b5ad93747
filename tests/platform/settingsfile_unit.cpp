// Where the program's settings files are read and written: shipped beside
// the executable, the user's own copy in the user's configuration folder.
#include "platform/appinfo.h"
#include "platform/errors.h"
#include "platform/settingsfile.h"
#include "support/qtprinters.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QByteArray kShipped = "[Qelvo]\r\nSERVER=loja01\r\nALIAS=ZELMAR\r\nUSER=suporte\r\n";

// An executable folder (under `exeFolder` below the temporary root) and a
// user's configuration folder of the test's own.
class SettingsPlace : public testing::Test {
protected:
    void placeExecutable(const QString& relative) {
        m_exe = m_root.filePath(relative);
        ASSERT_TRUE(QDir().mkpath(m_exe));
        AppInfo::setExecutableFolder(m_exe);
        AppInfo::setUserConfigFolder(m_root.filePath(QStringLiteral("home/.config/vantelo")));
    }
    void TearDown() override {
        // What a test made read-only goes away with the temporary folder.
        if (!m_exe.isEmpty()) {
            QFile::setPermissions(m_exe, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
            QFile::setPermissions(shipped(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        AppInfo::setExecutableFolder(QString());
        AppInfo::setUserConfigFolder(QString());
    }
    QString shipped() const { return QDir(m_exe).filePath(QStringLiteral("Qelvo.ini")); }
    QString users() const {
        return QDir(AppInfo::userConfigFolder()).filePath(QStringLiteral("Qelvo.ini"));
    }
    QString read(const char* key) const {
        return m_file.read(QStringLiteral("Qelvo"), QLatin1String(key));
    }
    void write(const char* key, const QString& value) const {
        m_file.write(QStringLiteral("Qelvo"), QLatin1String(key), value);
    }

    QTemporaryDir m_root;
    QString m_exe;
    SettingsFile m_file{QStringLiteral("Qelvo.ini")};
};

} // namespace

TEST_F(SettingsPlace, AProgramsOwnWritableFolderKeepsItsFileBesideTheExecutable) {
    placeExecutable(QStringLiteral("Vantelo"));
    put(shipped(), kShipped);
    write("USER", QStringLiteral("maria"));
    EXPECT_EQ(read("USER"), QStringLiteral("maria"));
    EXPECT_EQ(read("SERVER"), QStringLiteral("loja01"));
    EXPECT_EQ(contents(shipped()),
              QByteArray("[Qelvo]\r\nSERVER=loja01\r\nALIAS=ZELMAR\r\nUSER=maria\r\n"));
    EXPECT_FALSE(QFile::exists(users()));
    EXPECT_EQ(m_file.writePath(), shipped());
}

TEST_F(SettingsPlace, ASharedProgramFolderIsReadButTheUsersCopyIsWrittenAndReadFirst) {
    placeExecutable(QStringLiteral("usr/bin")); // writable here, as for root
    put(shipped(), kShipped);
    EXPECT_EQ(read("ALIAS"), QStringLiteral("ZELMAR"));
    write("USER", QStringLiteral("maria"));
    write("ALIAS", QString()); // an empty value of the user's is still the user's
    EXPECT_EQ(contents(shipped()), kShipped);
    EXPECT_EQ(contents(users()), QByteArray("[Qelvo]\r\nUSER=maria\r\nALIAS=\r\n"));
    EXPECT_EQ(read("USER"), QStringLiteral("maria"));
    EXPECT_EQ(read("ALIAS"), QString());
    EXPECT_EQ(read("SERVER"), QStringLiteral("loja01"));
    EXPECT_EQ(read("TIPOBANCO"), QString());
}

TEST_F(SettingsPlace, OnceTheUserHasACopyEveryWriteGoesThere) {
    placeExecutable(QStringLiteral("Vantelo"));
    put(shipped(), kShipped);
    ASSERT_TRUE(QDir().mkpath(AppInfo::userConfigFolder()));
    put(users(), "[Qelvo]\r\nUSER=jose\r\n");
    write("USER", QStringLiteral("maria"));
    EXPECT_EQ(contents(shipped()), kShipped);
    EXPECT_EQ(read("USER"), QStringLiteral("maria"));
}

// Installed where the user may not write (a folder of the administrator's,
// a file shipped read-only): the user's changes go to the user's copy and
// the shipped values still apply.
TEST_F(SettingsPlace, AnUnwritableExecutableFolderOrFileSendsWritesToTheUsersCopy) {
    VANTELO_RUN_UNPRIVILEGED();
    placeExecutable(QStringLiteral("Vantelo"));
    put(shipped(), kShipped);
    ASSERT_TRUE(QFile::setPermissions(shipped(), QFileDevice::ReadOwner));
    write("USER", QStringLiteral("maria"));
    EXPECT_EQ(read("USER"), QStringLiteral("maria"));
    EXPECT_EQ(read("SERVER"), QStringLiteral("loja01"));
    EXPECT_EQ(contents(shipped()), kShipped);

    placeExecutable(QStringLiteral("Programas/Vantelo"));
    put(shipped(), kShipped);
    ASSERT_TRUE(QFile::setPermissions(m_exe, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QFile::remove(users());
    write("SERVER", QStringLiteral("loja02"));
    EXPECT_EQ(read("SERVER"), QStringLiteral("loja02"));
    EXPECT_EQ(read("ALIAS"), QStringLiteral("ZELMAR"));
    EXPECT_EQ(contents(shipped()), kShipped);
}

TEST_F(SettingsPlace, AUserFolderThatCannotBeMadeIsAFailedWriteWithItsName) {
    placeExecutable(QStringLiteral("usr/bin"));
    ASSERT_TRUE(QDir().mkpath(m_root.filePath(QStringLiteral("home"))));
    put(m_root.filePath(QStringLiteral("home/.config")), "a file where a folder belongs");
    EXPECT_THROW(write("USER", QStringLiteral("maria")), AppError);
    EXPECT_EQ(read("USER"), QString());
}
