#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

class QFile;

// Qt spells every file name in UTF-8. A name whose bytes are not UTF-8 (a
// Latin-1 "relação.sql" brought from an older system) has no Qt spelling:
// Qt's folder listings leave it out and its decoding turns each bad byte into
// U+FFFD, so the path no longer names the file. Here such a name is shown as
// its bytes read in Windows-1252, and a path in that form (or in Qt's, with
// U+FFFD) is mapped back to the bytes of the one folder entry it stands for,
// so the file opens, is renamed and is replaced under its own name. On
// Windows names are UTF-16, every name has a Qt spelling, and these are the
// plain Qt operations.
namespace RawFileNames {

// The bytes that name path in the file system. A component that does not
// exist under its UTF-8 spelling is looked up among its folder's names that
// are not UTF-8: the single one that shows as it (see shown()) or that Qt
// decodes to it. Without such a match, the UTF-8 spelling.
QByteArray native(const QString& path);
// True when path reaches its file only through native(): some name on the
// way is not UTF-8.
bool isRaw(const QString& path);
// Bytes of a name (or a whole path) as the user sees them: UTF-8 where they
// are, Windows-1252 for each component that is not.
QString shown(const QByteArray& native);
// The path as the user sees the file it names; the path as given where that
// form would name another file (a UTF-8 name that reads the same).
QString shownPath(const QString& path);
// A name in the same folder as native, spelt the way native's own name is
// (Windows-1252 bytes where that name is not UTF-8).
QByteArray sibling(const QByteArray& native, const QString& name);
// The names in folder that are not UTF-8, as shown(), sorted; Qt's listings
// leave them out.
QStringList undecodableNames(const QString& folder);

// File operations on bytes. Those that can fail leave errno set.
bool exists(const QByteArray& native);
bool isSymLink(const QByteArray& native);
bool rename(const QByteArray& from, const QByteArray& to);
bool remove(const QByteArray& native);
// A copy of the contents of from (through a link, to the file it names) as
// the new file to.
bool copy(const QByteArray& from, const QByteArray& to);
// Opens file on the existing file native (never creating it).
bool open(QFile& file, const QByteArray& native, QIODevice::OpenMode mode);
// The permissions of native, as Qt spells them; none when it cannot be read.
QFileDevice::Permissions permissions(const QByteArray& native);

} // namespace RawFileNames
