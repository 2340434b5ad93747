#include "sessions/managersettings.h"

#include "platform/appinfo.h"
#include "platform/profileini.h"

#include <QDir>

namespace {
const QString kSection = QStringLiteral("Gerenciador");

QString fromEnvironment(const char* variable, const QString& fallback) {
    return qEnvironmentVariableIsSet(variable) ? qEnvironmentVariable(variable) : fallback;
}
} // namespace

QString ManagerSettings::fileName() const {
    return QDir(AppInfo::executableFolder()).filePath(QStringLiteral("Gerenciador.ini"));
}

QString ManagerSettings::read(const QString& key) const {
    return ProfileIni(fileName()).readString(kSection, key);
}

void ManagerSettings::write(const QString& key, const QString& value) const {
    ProfileIni(fileName()).writeString(kSection, key, value);
}

QString ManagerSettings::declaredPassword() {
    return fromEnvironment("VANTELO_MANAGER_PASSWORD", QStringLiteral("5937"));
}

QString ManagerSettings::accountPassword() {
    return fromEnvironment("VANTELO_NDKILL_PASSWORD", QStringLiteral("ROOK"));
}
