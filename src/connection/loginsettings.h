#pragma once

#include <QString>

// Qelvo.ini beside the executable, section "Qelvo".
class LoginSettings {
public:
    LoginSettings();

    QString fileName() const;
    QString read(const QString& key) const;
    void write(const QString& key, const QString& value) const; // raises "Unable to write to %s"
};
