#pragma once

#include <QString>

// Settings of the template catalogue.
namespace TemplateSettings {

// The default offered by the password prompts of the user creation, export
// and import templates: the environment variable VANTELO_TEMPLATE_PASSWORD
// when it is set (even to the empty text), otherwise "5937", the ERP's usual
// installation password.
QString defaultPassword();

} // namespace TemplateSettings
