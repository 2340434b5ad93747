#pragma once

#include <QString>

#include <optional>

// INI files read and written the way the Windows profile-string functions do:
// sections and keys match without regard to ASCII case, a missing file or key
// reads as the empty text, a key is updated in place and a new key is
// appended to the end of its section. Files are Windows-1252 with CR LF.
class ProfileIni {
public:
    explicit ProfileIni(QString fileName) : m_fileName(std::move(fileName)) {}

    const QString& fileName() const { return m_fileName; }

    QString readString(const QString& section, const QString& key) const;
    // The value, or nothing when the file, the section or the key is missing.
    std::optional<QString> find(const QString& section, const QString& key) const;

    // Raises AppError "Unable to write to <file>" when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value) const;

private:
    QString m_fileName;
};
