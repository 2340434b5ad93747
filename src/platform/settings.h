#pragma once

#include <QString>

// Every setting the program reads or writes, named in one place: its file,
// section and key (where SettingsFile keeps it), or the environment variable
// that replaces a built-in value.
struct Setting {
    const char* file;
    const char* section;
    const char* key;

    QString read() const;
    // Raises AppError "Unable to write to <file>" when the file cannot be written.
    void write(const QString& value) const;
};

// A value the support team may replace per machine, never written to a file:
// the variable's value when it is set (even to the empty text), else the
// built-in one.
struct EnvironmentSetting {
    const char* variable;
    const char* builtIn;

    QString value() const;
};

namespace Settings {

// The main login as the user left it (Qelvo.ini).
inline constexpr Setting loginKind{"Qelvo.ini", "Qelvo", "TIPOBANCO"};
inline constexpr Setting loginServer{"Qelvo.ini", "Qelvo", "SERVER"};
inline constexpr Setting loginAlias{"Qelvo.ini", "Qelvo", "ALIAS"};
inline constexpr Setting loginUser{"Qelvo.ini", "Qelvo", "USER"};

// The session manager's login (Gerenciador.ini); no password is ever written.
inline constexpr Setting managerAlias{"Gerenciador.ini", "Gerenciador", "ALIAS"};
inline constexpr Setting managerServer{"Gerenciador.ini", "Gerenciador", "SERVIDOR"};
inline constexpr Setting managerUser{"Gerenciador.ini", "Gerenciador", "USUARIO"};

// The editors' text size, in points.
inline constexpr Setting editorFontSize{"Editor.ini", "Editor", "FONTSIZE"};

// The SQL history (Historico.ini): off only when ATIVO starts with N.
inline constexpr Setting historyActive{"Historico.ini", "Historico", "ATIVO"};
inline constexpr Setting historyFile{"Historico.ini", "Historico", "ARQUIVO"};

// The ERP's usual installation password: the session manager's declared
// login parameter and the default of the templates' password prompts.
inline constexpr EnvironmentSetting managerPassword{"VANTELO_MANAGER_PASSWORD", "5937"};
inline constexpr EnvironmentSetting templatePassword{"VANTELO_TEMPLATE_PASSWORD", "5937"};
// The password the account hint creates NDKILL with.
inline constexpr EnvironmentSetting ndkillPassword{"VANTELO_NDKILL_PASSWORD", "ROOK"};

} // namespace Settings
