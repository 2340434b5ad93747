#include "platform/filenames.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

QString FileNames::effective(const QString& path) {
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == QLatin1Char(' '))
        --end;
    return path.left(end);
}

void FileNames::keepOwner(const QString& model, const QString& file) {
#ifdef Q_OS_UNIX
    struct stat st {};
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
