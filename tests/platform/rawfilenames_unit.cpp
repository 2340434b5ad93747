// File names that are not UTF-8, on real files: Qt cannot spell them, the
// raw-name layer finds them by the name the user sees.
#include "platform/rawfilenames.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray latin1Name("rela\xe7\xe3o.sql"); // "relação.sql" in Latin-1

// QTemporaryDir leaves out the names Qt cannot spell: they go by their bytes.
int removeEntry(const char* name, const struct stat*, int, FTW*) { return ::remove(name); }

class RawFileNamesTest : public ::testing::Test {
protected:
    // Removes the tree by its bytes before the QTemporaryDir member is destroyed. FTW_DEPTH visits
    // entries before their folders so each folder is empty when removed, and FTW_PHYS keeps
    // symlinks from being followed.
    ~RawFileNamesTest() override {
        ::nftw(QFile::encodeName(dir.path()).constData(), removeEntry, 8, FTW_DEPTH | FTW_PHYS);
    }
    // Builds the path as it is on disk: the folder as Qt encodes it, then the name's bytes
    // appended without decoding.
    QByteArray native(const QByteArray& name) const {
        return QFile::encodeName(dir.path()) + '/' + name;
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    void make(const QByteArray& name, const QByteArray& content = "x") const {
        // O_EXCL makes creation fail if the name already exists, so a clash between two names
        // shows up here as a failure.
        const int fd = ::open(native(name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << name.toStdString();
        ASSERT_EQ(::write(fd, content.constData(), content.size()), content.size());
        ::close(fd);
    }

    // Members are destroyed after the destructor body, so nftw runs while the folder still exists.
    QTemporaryDir dir;
};

} // namespace

TEST_F(RawFileNamesTest, ANameThatIsNotUtf8IsFoundByWhatTheUserSeesAndByQtsDecoding) {
    make(latin1Name, "texto");
    // Qt lists nothing and finds nothing under its own spelling.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // Qt's decoding of the Latin-1 bytes does not lead back to the file, as QFile::exists shows.
    const QString qtSpelling = path(QFile::decodeName(latin1Name));
    EXPECT_FALSE(QFile::exists(qtSpelling));

    // Both the accented name as the user reads it and Qt's decoding must resolve to the same
    // Latin-1 bytes, and show the readable name.
    for (const QString& name : {path(QStringLiteral("relação.sql")), qtSpelling}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(RawFileNames::isRaw(name));
        EXPECT_EQ(RawFileNames::native(name), native(latin1Name));
        EXPECT_EQ(RawFileNames::shownPath(name), path(QStringLiteral("relação.sql")));
        QFile file;
        // open takes the native bytes, not a QString, so it reaches the file Qt cannot name.
        ASSERT_TRUE(RawFileNames::open(file, RawFileNames::native(name), QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "texto");
    }
    // The names Qt's listing leaves out are returned in readable form.
    EXPECT_EQ(RawFileNames::undecodableNames(dir.path()), QStringList{"relação.sql"});
    // Its backup's name is spelt in the same bytes.
    EXPECT_EQ(RawFileNames::sibling(native(latin1Name), QStringLiteral("relação.BAK")),
              native("rela\xe7\xe3o.BAK"));
    // The raw spelling is reused only when the original path is raw; next to "plain.sql" the new
    // name gets the bytes of the UTF-8 literal.
    EXPECT_EQ(RawFileNames::sibling(native("plain.sql"), QStringLiteral("relação.BAK")),
              native("relação.BAK"));
}

TEST_F(RawFileNamesTest, PlainNamesAndNewFilesStayAsQtSpellsThem) {
    make("plain.sql");
    // A plain existing file, a new file, a path through a missing folder and a relative name are
    // none of them raw, and they keep Qt's own encoding and spelling.
    for (const QString& name :
         {path(QStringLiteral("plain.sql")), path(QStringLiteral("nova.sql")),
          path(QStringLiteral("falta/relação.sql")), QStringLiteral("plain.sql")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(RawFileNames::isRaw(name));
        EXPECT_EQ(RawFileNames::native(name), QFile::encodeName(name));
        EXPECT_EQ(RawFileNames::shownPath(name), name);
    }
    // Only "plain.sql" is present, so nothing is undecodable.
    EXPECT_TRUE(RawFileNames::undecodableNames(dir.path()).isEmpty());
}

// Two Latin-1 names that Qt decodes alike: only the Windows-1252 reading
// tells them apart; a UTF-8 name that reads the same wins over its twin.
TEST_F(RawFileNamesTest, AmbiguousNamesMatchNothingAndAUtf8NameWins) {
    make(latin1Name, "latin");
    make("rela\xe9\xe3o.sql", "outro"); // "relaéão.sql"
    const QString qtSpelling = path(QFile::decodeName(latin1Name));
    // Qt's spelling fits both Latin-1 files, so it is not resolved to either.
    EXPECT_FALSE(RawFileNames::isRaw(qtSpelling));
    // The readable name, "relaéão.sql", still finds its own file.
    EXPECT_EQ(RawFileNames::native(path(QStringLiteral("relaéão.sql"))),
              native("rela\xe9\xe3o.sql"));

    make("relação.sql", "utf8");
    // With a real UTF-8 "relação.sql" present, that name means the UTF-8 file and not its Latin-1
    // twin.
    EXPECT_FALSE(RawFileNames::isRaw(path(QStringLiteral("relação.sql"))));
    // Both Latin-1 names are still listed, in this order.
    EXPECT_EQ(RawFileNames::undecodableNames(dir.path()),
              (QStringList{"relação.sql", "relaéão.sql"}));
}

TEST_F(RawFileNamesTest, AFolderWhoseNameIsNotUtf8IsFollowedToo) {
    ASSERT_EQ(::mkdir(native("pa\xe7o").constData(), 0755), 0);
    make("pa\xe7o/" + latin1Name, "fundo");
    const QString name = path(QStringLiteral("paço/relação.sql"));
    // The raw folder name is resolved as well as the raw file name inside it.
    EXPECT_EQ(RawFileNames::native(name), native("pa\xe7o/" + latin1Name));
    EXPECT_EQ(RawFileNames::shownPath(name), name);
    // The folder may be given by its readable name.
    EXPECT_EQ(RawFileNames::undecodableNames(path(QStringLiteral("paço"))),
              QStringList{"relação.sql"});
}

TEST_F(RawFileNamesTest, RenameCopyAndRemoveWorkOnTheBytes) {
    make(latin1Name, "velho");
    const QByteArray backup = native("rela\xe7\xe3o.BAK");
    ASSERT_TRUE(RawFileNames::copy(native(latin1Name), backup));
    // The second copy must fail because the backup already exists.
    EXPECT_FALSE(RawFileNames::copy(native(latin1Name), backup)); // never over a file
    ASSERT_TRUE(RawFileNames::remove(native(latin1Name)));
    EXPECT_FALSE(RawFileNames::exists(native(latin1Name)));
    ASSERT_TRUE(RawFileNames::rename(backup, native(latin1Name)));
    QFile file;
    ASSERT_TRUE(RawFileNames::open(file, native(latin1Name), QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "velho");
    // A failed open leaves errno at ENOENT for a name that does not exist.
    EXPECT_FALSE(RawFileNames::open(file, native("nada\xe7"), QIODevice::ReadOnly));
    EXPECT_EQ(errno, ENOENT);
}
