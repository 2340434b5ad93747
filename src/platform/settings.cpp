/*
 * Each Setting builds a fresh SettingsFile from its file name for every read or write, and an
 * EnvironmentSetting picks its variable's text over the built-in one whenever that variable is
 * set.
 */
#include "platform/settings.h"

#include "platform/settingsfile.h"

QString Setting::read() const {
    return SettingsFile(QLatin1String(file)).read(QLatin1String(section), QLatin1String(key));
}

void Setting::write(const QString& value) const {
    SettingsFile(QLatin1String(file)).write(QLatin1String(section), QLatin1String(key), value);
}

QString EnvironmentSetting::value() const {
    return qEnvironmentVariableIsSet(variable) ? qEnvironmentVariable(variable)
                                               : QLatin1String(builtIn);
}
