#include "platform/gui/windowmemory.h"

#include "platform/appinfo.h"

#include <QDir>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>

namespace {

QString fileName() {
    return QDir(AppInfo::userConfigFolder()).filePath(QStringLiteral("janelas.ini"));
}

} // namespace

QVariant WindowMemory::value(const QString& key) {
    return QSettings(fileName(), QSettings::IniFormat).value(key);
}

void WindowMemory::setValue(const QString& key, const QVariant& value) {
    // Nothing to tell the user when it cannot be kept: the next start opens
    // at the design's place.
    QSettings(fileName(), QSettings::IniFormat).setValue(key, value);
}

bool WindowMemory::reachable(const QRect& area) {
    if (!area.isValid())
        return false;
    // The strip of the window's top where its title bar is reached.
    const QRect top(area.left(), area.top() - 20, area.width(), 40);
    const int enough = std::min(area.width(), 60);
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersected(top).width() >= enough)
            return true;
    return false;
}
