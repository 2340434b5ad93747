#include "platform/settingsfile.h"

#include "platform/appinfo.h"
#include "platform/profileini.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A prefix's bin folder holds every program of the system or of the user;
// a settings file of one program does not belong there.
bool isProgramsOwnFolder(const QString& folder) {
    return QFileInfo(folder).fileName().compare(QLatin1String("bin"), Qt::CaseInsensitive) != 0;
}

// The file is written whole beside itself and swapped in: its folder must
// take a new file, and the file itself must be the user's to replace.
bool writableThere(const QString& path) {
    const QFileInfo file(path);
    return QFileInfo(file.absolutePath()).isWritable() && (!file.exists() || file.isWritable());
}

} // namespace

QString SettingsFile::shippedPath() const {
    return QDir(AppInfo::executableFolder()).filePath(m_name);
}

QString SettingsFile::userPath() const {
    return QDir(AppInfo::userConfigFolder()).filePath(m_name);
}

QString SettingsFile::writePath() const {
    const QString shipped = shippedPath();
    if (!QFileInfo::exists(userPath()) && isProgramsOwnFolder(AppInfo::executableFolder()) &&
        writableThere(shipped))
        return shipped;
    return userPath();
}

QString SettingsFile::read(const QString& section, const QString& key) const {
    if (const auto own = ProfileIni(userPath()).find(section, key))
        return *own;
    return ProfileIni(shippedPath()).readString(section, key);
}

void SettingsFile::write(const QString& section, const QString& key, const QString& value) const {
    const QString path = writePath();
    if (path == userPath())
        QDir().mkpath(AppInfo::userConfigFolder());
    ProfileIni(path).writeString(section, key, value);
}
