#include "connection/loginsettings.h"

#include "platform/appinfo.h"
#include "platform/profileini.h"

#include <QDir>

namespace {
const QString kSection = QStringLiteral("Qelvo");
}

LoginSettings::LoginSettings() = default;

QString LoginSettings::fileName() const {
    return QDir(AppInfo::executableFolder()).filePath(QStringLiteral("Qelvo.ini"));
}

QString LoginSettings::read(const QString& key) const {
    return ProfileIni(fileName()).readString(kSection, key);
}

void LoginSettings::write(const QString& key, const QString& value) const {
    ProfileIni(fileName()).writeString(kSection, key, value);
}
