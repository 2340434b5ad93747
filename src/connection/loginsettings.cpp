/*
 * Reads and writes login keys in one section of one settings file; each call builds a fresh
 * SettingsFile, so nothing is held between calls.
 */
#include "connection/loginsettings.h"

#include "platform/settingsfile.h"

namespace {
const QString kSection = QStringLiteral("Qelvo");
const QString kFile = QStringLiteral("Qelvo.ini");
} // namespace

LoginSettings::LoginSettings() = default;

QString LoginSettings::fileName() const { return SettingsFile(kFile).writePath(); }

QString LoginSettings::read(const QString& key) const {
    return SettingsFile(kFile).read(kSection, key);
}

void LoginSettings::write(const QString& key, const QString& value) const {
    SettingsFile(kFile).write(kSection, key, value);
}
