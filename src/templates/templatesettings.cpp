/*
 * Supplies the templates' password default from an environment variable, or otherwise from a
 * built-in fallback.
 */
#include "templates/templatesettings.h"

#include <QtGlobal>

QString TemplateSettings::defaultPassword() {
    static const char* const variable = "VANTELO_TEMPLATE_PASSWORD";
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable);
    return QStringLiteral("5937");
}
