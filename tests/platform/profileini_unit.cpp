/*
 * Tests ProfileIni on files in a temporary folder. It checks that a missing file, section or key
 * reads as empty, and that new keys and sections are appended. Existing keys must be updated in
 * place, with section and key names matched regardless of case. Values are trimmed and unquoted,
 * and AppError is raised when the file cannot be written. The helpers write and read raw bytes, so
 * the exact CRLF text and byte encoding can be compared.
 */
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/profileini.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Gives empty bytes when the file cannot be opened, so a missing file compares like an empty one.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// ASSERT_TRUE in a void helper returns from the helper only; the calling test goes on.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(ProfileIni, MissingFileSectionOrKeyReadsEmpty) {
    QTemporaryDir dir;
    // No file exists yet, and reading from it must still give an empty string.
    const ProfileIni ini(dir.filePath(QStringLiteral("Qelvo.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("Qelvo"), QStringLiteral("USER")), QString());
    // USER exists only under another section, so it must not be found under Qelvo.
    write(ini.fileName(), "[Outra]\r\nUSER=X\r\n");
    EXPECT_EQ(ini.readString(QStringLiteral("Qelvo"), QStringLiteral("USER")), QString());
}

TEST(ProfileIni, NewKeysAreAppendedToTheirSectionInWriteOrder) {
    QTemporaryDir dir;
    const ProfileIni ini(dir.filePath(QStringLiteral("Qelvo.ini")));
    // On a fresh file the first write creates the "[Qelvo]" header and each later key goes below
    // the last, in call order, with CRLF endings and "KEY=" for an empty value.
    for (const char* key : {"SERVER", "ALIAS", "TIPOBANCO", "USER"})
        ini.writeString(QStringLiteral("Qelvo"), QLatin1String(key), QString());
    EXPECT_EQ(contents(ini.fileName()),
              QByteArray("[Qelvo]\r\nSERVER=\r\nALIAS=\r\nTIPOBANCO=\r\nUSER=\r\n"));
}

TEST(ProfileIni, KeysAreUpdatedInPlaceAndOtherSectionsKept) {
    QTemporaryDir dir;
    const ProfileIni ini(dir.filePath(QStringLiteral("x.ini")));
    write(ini.fileName(),
          "; notas\r\n[Qelvo]\r\nserver = velho\r\nUSER=ANA\r\n\r\n[Outro]\r\nA=1\r\n");
    // "QELVO" matches "[Qelvo]" and SERVER matches "server = velho", so that line is rewritten as
    // "SERVER=ZELMAR01" in place. The new ALIAS goes after the section's last key, before the
    // blank line. The new section goes at the end, and the comment line is kept.
    ini.writeString(QStringLiteral("QELVO"), QStringLiteral("SERVER"), QStringLiteral("ZELMAR01"));
    ini.writeString(QStringLiteral("Qelvo"), QStringLiteral("ALIAS"), QStringLiteral("ORA"));
    // The value is stored as one byte per character, E7 E3 rather than UTF-8, and reads back as
    // the same text.
    ini.writeString(QStringLiteral("Novo"), QStringLiteral("K"), QStringLiteral("çã"));
    EXPECT_EQ(contents(ini.fileName()),
              QByteArray("; notas\r\n[Qelvo]\r\nSERVER=ZELMAR01\r\nUSER=ANA\r\nALIAS=ORA\r\n\r\n"
                         "[Outro]\r\nA=1\r\n[Novo]\r\nK=\xE7\xE3\r\n"));
    EXPECT_EQ(ini.readString(QStringLiteral("qelvo"), QStringLiteral("user")),
              QStringLiteral("ANA"));
    EXPECT_EQ(ini.readString(QStringLiteral("Novo"), QStringLiteral("K")), QStringLiteral("çã"));
}

TEST(ProfileIni, ValuesAreTrimmedAndUnquoted) {
    QTemporaryDir dir;
    const ProfileIni ini(dir.filePath(QStringLiteral("x.ini")));
    // LF-only line ends are read too, and only the first '=' splits key from value, so C reads
    // "a=b".
    write(ini.fileName(), "[S]\nA=  valor com brancos  \nB=\"entre aspas\"\nC=a=b\n");
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("A")),
              QStringLiteral("valor com brancos"));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("B")),
              QStringLiteral("entre aspas"));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("C")), QStringLiteral("a=b"));
}

TEST(ProfileIni, AnUnwritableFileRaisesUnableToWrite) {
    // A folder where the file should be: no one, root included, can write it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    // A folder named x.ini stands where the file should be. Reading it still gives an empty
    // string, and writing must throw.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("x.ini")));
    const ProfileIni ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("A")), QString());
    try {
        ini.writeString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2"));
        FAIL() << "no error";
    } catch (const AppError& e) {
        // The message carries the full path that failed.
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + path);
    }
}
