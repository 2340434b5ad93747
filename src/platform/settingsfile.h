#pragma once

#include <QString>

// One of the program's settings files (Qelvo.ini, Gerenciador.ini,
// Historico.ini), in the one place that decides where it lives. The support
// team ships it beside the executable; the user's own copy is in the user's
// configuration folder. A key is read from the user's copy first, then from
// the shipped one. A write goes beside the executable only while the user
// has no copy and that folder is the program's own (not a shared folder of
// programs such as /usr/bin) and writable there; otherwise to the user's copy.
class SettingsFile {
public:
    explicit SettingsFile(QString name) : m_name(std::move(name)) {}

    // Beside the executable.
    QString shippedPath() const;
    // In the user's configuration folder.
    QString userPath() const;
    // Where the next write goes.
    QString writePath() const;

    QString read(const QString& section, const QString& key) const;
    // Raises AppError "Unable to write to <file>" when the file cannot be written.
    void write(const QString& section, const QString& key, const QString& value) const;

private:
    QString m_name;
};
