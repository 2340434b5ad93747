/*
 * Lets the program reach files whose names on disk are not valid UTF-8, which QString paths cannot
 * spell. Such a name is shown through Windows-1252 decoding. native walks a path one component at
 * a time; where a component is missing, it puts in the one undecodable entry of that folder that
 * shows the same. The other functions act on the byte path it returns, and on Unix they pass those
 * bytes straight to the system calls. Elsewhere names are UTF-16, and each function turns the
 * UTF-8 bytes back into a QString for QFile or QFileInfo.
 */
#include "platform/rawfilenames.h"

#include "platform/cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool isUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Bytes that decode as UTF-8 are shown that way; any other bytes go through Cp1252::decode.
QString shownName(const QByteArray& name) {
    return isUtf8(name) ? QString::fromUtf8(name) : Cp1252::decode(name);
}

#ifdef Q_OS_UNIX

// The names of folder that are not UTF-8.
QList<QByteArray> undecodableIn(const QByteArray& folder) {
    QList<QByteArray> names;
    // An empty folder means the root, because native builds paths with the root as the empty
    // string.
    DIR* dir = ::opendir(folder.isEmpty() ? "/" : folder.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isUtf8(name))
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

// The one name of folder that is not UTF-8 and stands for part; empty when
// none or several do.
QByteArray matchIn(const QByteArray& folder, const QString& part) {
    QByteArray found;
    for (const QByteArray& name : undecodableIn(folder)) {
        // A name stands for the part when either its Windows-1252 form or Qt's own decoding of it
        // equals the part.
        if (shownName(name) != part && QFile::decodeName(name) != part)
            continue;
        // If two raw names show the same text, the part is ambiguous, so none is chosen.
        if (!found.isEmpty())
            return {};
        found = name;
    }
    return found;
}

#endif

} // namespace

QByteArray RawFileNames::native(const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray plain = QFile::encodeName(path);
    // A path that already exists as Qt encodes it needs no search, and neither does an empty one.
    if (path.isEmpty() || exists(plain))
        return plain;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QByteArray done; // the root as empty
    bool matched = false;
    bool reachable = true; // beyond a missing component nothing can match
    // Example: for "/home/ana/relatório.txt" whose file name is stored in Windows-1252, "/home"
    // and "/home/ana" exist. The UTF-8 spelling of the last part does not, so matchIn supplies the
    // one raw name that shows as "relatório.txt".
    for (const QString& part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QByteArray next = done + '/' + QFile::encodeName(part);
        // After a component finds no match, the rest are appended as Qt encodes them without
        // searching, since nothing under a missing folder can be found.
        if (reachable && !exists(next)) {
            const QByteArray match = matchIn(done, part);
            if (match.isEmpty()) {
                reachable = false;
            } else {
                next = done + '/' + match;
                matched = true;
            }
        }
        done = next;
    }
    // The built absolute path is returned only if some component was substituted; otherwise the
    // caller gets the plain encoding of the path as given.
    return matched ? done : plain;
#else
    return path.toUtf8(); // UTF-16 names: every one has a spelling
#endif
}

bool RawFileNames::isRaw(const QString& path) {
#ifdef Q_OS_UNIX
    // A path is raw when it reaches its file only through a substituted component.
    return native(path) != QFile::encodeName(path);
#else
    (void)path;
    return false;
#endif
}

QString RawFileNames::shown(const QByteArray& native) {
    QStringList parts;
    // Each component is decoded on its own, so one path can mix UTF-8 parts and Windows-1252
    // parts.
    for (const QByteArray& part : native.split('/'))
        parts.append(shownName(part));
    return parts.join(QLatin1Char('/'));
}

QString RawFileNames::shownPath(const QString& path) {
    if (!isRaw(path))
        return path;
    const QByteArray bytes = native(path);
    const QString seen = QDir::toNativeSeparators(shown(bytes));
    // The shown text is returned only if it leads back to the same bytes; otherwise the path is
    // kept as given.
    return native(seen) == bytes ? seen : path; // another file may show the same
}

QByteArray RawFileNames::sibling(const QByteArray& native, const QString& name) {
#ifdef Q_OS_UNIX
    const qsizetype slash = native.lastIndexOf('/');
    // Without a slash, lastIndexOf gives -1, so the whole string is the file's own name and the
    // sibling is just the new name.
    const QByteArray own = native.mid(slash + 1);
    // The new name takes the encoding of the file it sits beside: Windows-1252 next to a raw name,
    // Qt's encoding next to a UTF-8 one.
    const QByteArray spelt = isUtf8(own) ? QFile::encodeName(name) : Cp1252::encode(name);
    return native.left(slash + 1) + spelt;
#else
    return QFileInfo(QString::fromUtf8(native)).dir().filePath(name).toUtf8();
#endif
}

QStringList RawFileNames::undecodableNames(const QString& folder) {
    QStringList names;
#ifdef Q_OS_UNIX
    for (const QByteArray& name : undecodableIn(native(folder)))
        names.append(shownName(name));
    // Sorted without regard to case for display; a folder that cannot be opened gives an empty
    // list.
    names.sort(Qt::CaseInsensitive);
#else
    (void)folder;
#endif
    return names;
}

#ifdef Q_OS_UNIX

bool RawFileNames::exists(const QByteArray& native) {
    struct stat st {};
    // lstat does not follow a link, so a symbolic link counts as existing even when its target is
    // gone.
    return ::lstat(native.constData(), &st) == 0;
}

bool RawFileNames::isSymLink(const QByteArray& native) {
    struct stat st {};
    return ::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool RawFileNames::rename(const QByteArray& from, const QByteArray& to) {
    return ::rename(from.constData(), to.constData()) == 0;
}

bool RawFileNames::remove(const QByteArray& native) { return ::unlink(native.constData()) == 0; }

bool RawFileNames::open(QFile& file, const QByteArray& native, QIODevice::OpenMode mode) {
    // The Qt mode is mapped to open flags by hand. There is no O_CREAT, so the file must already
    // exist, as ExistingOnly requires on other systems. O_CLOEXEC keeps the descriptor out of
    // child processes.
    int flags = O_CLOEXEC;
    if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        flags |= O_RDWR;
    else
        flags |= (mode & QIODevice::WriteOnly) ? O_WRONLY : O_RDONLY;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    const int fd = ::open(native.constData(), flags);
    if (fd < 0)
        return false;
    // With AutoCloseHandle the QFile takes over the descriptor; if it refuses the descriptor, it
    // is closed here and errno is kept for the caller.
    if (file.open(fd, mode, QFileDevice::AutoCloseHandle))
        return true;
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
}

bool RawFileNames::copy(const QByteArray& from, const QByteArray& to) {
    QFile in;
    if (!open(in, from, QIODevice::ReadOnly))
        return false;
    // O_EXCL makes the copy fail rather than overwrite a target that already exists.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (qint64 n; (n = in.read(block.data(), block.size())) > 0;)
        if (out.write(block.constData(), n) != n) {
            const int error = errno;
            out.close();
            ::unlink(to.constData());
            errno = error;
            return false;
        }
    return out.flush();
}

QFileDevice::Permissions RawFileNames::permissions(const QByteArray& native) {
    struct stat st {};
    QFileDevice::Permissions p;
    // Unlike exists, stat follows links, so these are the target's permissions; a failed stat
    // gives an empty set.
    if (::stat(native.constData(), &st) != 0)
        return p;
    // Each owner bit sets both the Owner flag and the User flag.
    const std::pair<mode_t, QFileDevice::Permissions> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {S_IXUSR, QFileDevice::ExeOwner | QFileDevice::ExeUser},
        {S_IRGRP, QFileDevice::ReadGroup},
        {S_IWGRP, QFileDevice::WriteGroup},
        {S_IXGRP, QFileDevice::ExeGroup},
        {S_IROTH, QFileDevice::ReadOther},
        {S_IWOTH, QFileDevice::WriteOther},
        {S_IXOTH, QFileDevice::ExeOther}};
    for (const auto& [bit, permission] : bits)
        if (st.st_mode & bit)
            p |= permission;
    return p;
}

#else

bool RawFileNames::exists(const QByteArray& native) {
    return QFileInfo::exists(QString::fromUtf8(native));
}

bool RawFileNames::isSymLink(const QByteArray& native) {
    return QFileInfo(QString::fromUtf8(native)).isSymLink();
}

bool RawFileNames::rename(const QByteArray& from, const QByteArray& to) {
    return QFile::rename(QString::fromUtf8(from), QString::fromUtf8(to));
}

bool RawFileNames::remove(const QByteArray& native) {
    return QFile::remove(QString::fromUtf8(native));
}

bool RawFileNames::open(QFile& file, const QByteArray& native, QIODevice::OpenMode mode) {
    file.setFileName(QString::fromUtf8(native));
    // ExistingOnly keeps open from creating the file, matching the Unix version, which has no
    // O_CREAT.
    return file.open(mode | QIODevice::ExistingOnly);
}

bool RawFileNames::copy(const QByteArray& from, const QByteArray& to) {
    return QFile::copy(QString::fromUtf8(from), QString::fromUtf8(to));
}

QFileDevice::Permissions RawFileNames::permissions(const QByteArray& native) {
    return QFile::permissions(QString::fromUtf8(native));
}

#endif
