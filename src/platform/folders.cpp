#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>

QString Folders::make(const QString& folder) {
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList missing;
    for (QString at = target; !QFileInfo(at).isDir();) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    // One level at a time, so that the system's reason is that of the level
    // that failed.
    for (const QString& level : missing) {
        errno = 0;
        if (QDir().mkdir(level))
            continue;
        const int reason = errno; // before anything else can change it
        if (QFileInfo(level).isDir())
            continue;
        return QStringLiteral("Não foi possível criar a pasta %1: %2")
            .arg(QDir::toNativeSeparators(target),
                 reason ? QString::fromLocal8Bit(std::strerror(reason))
                        : QStringLiteral("o sistema não disse por quê"));
    }
    return {};
}
