/*
 * Wraps the file-system steps behind naming, replacing and linking files, choosing per platform:
 * POSIX stat, chown, rename and link on Unix, the wide-character Win32 calls on Windows. The
 * functions share no state and can be called in any order. Failures come back as a reason text, a
 * false or an empty text, or are left silent in keepOwner, rather than as exceptions.
 */
#include "platform/filenames.h"

#include "platform/writefailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

QString FileNames::effective(const QString& path) {
    // Only blanks (U+0020) are trimmed, and only at the end: "a.sql  " gives "a.sql", while tabs
    // and leading blanks stay.
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == QLatin1Char(' '))
        --end;
    return path.left(end);
}

void FileNames::keepOwner(const QString& model, const QString& file) {
#ifdef Q_OS_UNIX
    struct stat st {};
    // A model that can't be stat'ed leaves the file exactly as it is.
    if (::stat(QFile::encodeName(model).constData(), &st) != 0)
        return;
    // Only an owner other than this process's needs changing; when that is
    // not allowed, the file stays this process's own.
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
        (void)!::chown(QFile::encodeName(file).constData(), st.st_uid, st.st_gid);
#else
    (void)model;
    (void)file;
#endif
}

QString FileNames::throughLinks(const QString& path) {
    QString name = path;
    // A loop of links ends where the system's own lookups give up.
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(name);
        if (!info.isSymbolicLink())
            return name;
        const QString target = info.symLinkTarget(); // absolute
        // An empty target, where Qt can't resolve the link, stops at the link's own name.
        if (target.isEmpty())
            return name;
        name = target;
    }
    // After 40 links the last name reached is returned, whether or not it is still a link.
    return name;
}

QString FileNames::specialKind(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    // A name that can't be stat'ed counts as no special kind, so the caller gets the empty text,
    // as for a regular file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("um dispositivo");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("um pipe (FIFO)");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("um socket");
    return {};
#else
    const QFileInfo info(path);
    // Elsewhere only an existing name that is neither file nor folder is caught, and every such
    // name gets the one word.
    if (info.exists() && !info.isFile() && !info.isDir())
        return QStringLiteral("um dispositivo");
    return {};
#endif
}

std::optional<QString> FileNames::replace(const QString& file, const QString& target) {
#ifdef Q_OS_WIN
    const std::wstring from = QDir::toNativeSeparators(file).toStdWString();
    const std::wstring to = QDir::toNativeSeparators(target).toStdWString();
    // MOVEFILE_REPLACE_EXISTING lets the move overwrite an existing target.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        return std::nullopt;
    return qt_error_string(int(GetLastError()));
#else
    // errno is reset so that the text built after a failing rename comes from this call.
    errno = 0;
    if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) ==
        0)
        return std::nullopt;
    return systemErrorText(errno);
#endif
}

bool FileNames::secondName(const QString& file, const QString& name) {
#ifdef Q_OS_WIN
    const std::wstring existing = QDir::toNativeSeparators(file).toStdWString();
    const std::wstring link = QDir::toNativeSeparators(name).toStdWString();
    return CreateHardLinkW(link.c_str(), existing.c_str(), nullptr);
#else
    // POSIX link() fails when name already exists, so no existing file is overwritten here.
    return ::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) == 0;
#endif
}
