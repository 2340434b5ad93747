#include "platform/appinfo.h"

#include <QCoreApplication>

namespace {
QString& titleRef() {
    static QString title = QStringLiteral("Vantelo");
    return title;
}
QString& folderRef() {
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
