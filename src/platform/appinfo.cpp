/*
 * Keeps the program's title and two folder overrides in function-local statics, made on first use
 * and shared by every caller. Each folder getter returns its override while that is non-empty,
 * else the platform's own place.
 */
#include "platform/appinfo.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {
QString& titleRef() {
    static QString title = QStringLiteral("Vantelo");
    return title;
}
QString& folderRef() {
    static QString folder;
    return folder;
}
QString& configRef() {
    static QString folder;
    return folder;
}
} // namespace

QString AppInfo::title() { return titleRef(); }

void AppInfo::setTitle(const QString& title) { titleRef() = title; }

QString AppInfo::executableFolder() {
    if (!folderRef().isEmpty())
        return folderRef();
    return QCoreApplication::applicationDirPath();
}

void AppInfo::setExecutableFolder(const QString& folder) { folderRef() = folder; }

QString AppInfo::userConfigFolder() {
    // Only a non-empty override counts, so setting the empty text brings back the generic config
    // location with "/vantelo" appended.
    if (!configRef().isEmpty())
        return configRef();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vantelo");
}

void AppInfo::setUserConfigFolder(const QString& folder) { configRef() = folder; }
