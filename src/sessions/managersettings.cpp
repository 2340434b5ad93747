/*
 * Reads and writes the manager's keys in one section of its settings file, with a new SettingsFile
 * for each call. The two passwords come from environment variables with fixed fallbacks.
 */
#include "sessions/managersettings.h"

#include "platform/settingsfile.h"

namespace {
const QString kSection = QStringLiteral("Gerenciador");
const QString kFile = QStringLiteral("Gerenciador.ini");

// A variable that is set, even to the empty text, wins over the fallback.
QString fromEnvironment(const char* variable, const QString& fallback) {
    return qEnvironmentVariableIsSet(variable) ? qEnvironmentVariable(variable) : fallback;
}
} // namespace

QString ManagerSettings::fileName() const { return SettingsFile(kFile).writePath(); }

QString ManagerSettings::read(const QString& key) const {
    return SettingsFile(kFile).read(kSection, key);
}

void ManagerSettings::write(const QString& key, const QString& value) const {
    SettingsFile(kFile).write(kSection, key, value);
}

QString ManagerSettings::declaredPassword() {
    return fromEnvironment("VANTELO_MANAGER_PASSWORD", QStringLiteral("5937"));
}

QString ManagerSettings::accountPassword() {
    return fromEnvironment("VANTELO_NDKILL_PASSWORD", QStringLiteral("ROOK"));
}
