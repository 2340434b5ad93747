#pragma once

#include <QString>

// Gerenciador.ini beside the executable, section "Gerenciador": the manager
// login's alias, server and user. No password is ever written there.
class ManagerSettings {
public:
    QString fileName() const;
    QString read(const QString& key) const;
    void write(const QString& key, const QString& value) const; // raises "Unable to write to %s"

    // The password the data module declares for NDKILL, a parameter that
    // every login replaces: VANTELO_MANAGER_PASSWORD when set (even to the
    // empty text), otherwise "5937".
    static QString declaredPassword();
    // The password the account hint creates NDKILL with:
    // VANTELO_NDKILL_PASSWORD when set (even to the empty text), otherwise "ROOK".
    static QString accountPassword();
};
