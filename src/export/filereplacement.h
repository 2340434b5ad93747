#pragma once

#include <QList>
#include <QString>

// Files written under temporary names in their target's folder and put in
// place together by commit(), each in one rename over its target. Until then, and whenever writing
// or committing fails, the files they replace stay exactly as they were; an object destroyed
// without a successful commit removes its temporary files.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates an empty temporary file for target and returns its path. A
    // symbolic link is written through to the file it names. Raises an error
    // naming target when it is a device, a FIFO or a socket, or when the
    // folder or an existing, read-only target cannot be written.
    QString reserve(const QString& target);
    // A file that must not exist once the new files are in place (an old
    // side file of the same table that the new one does not have).
    void removeOnCommit(const QString& path);
    // Puts every reserved file in place of its target, all or none.
    void commit();
    // Removes the temporary files now; the targets stay untouched.
    void discard();

    // The text for a name that is a device, a FIFO or a socket.
    static QString notAFile(const QString& target, const QString& kind);
    // The text of "Cannot create file" failures.
    static QString cannotCreate(const QString& target, const QString& reason);

private:
    struct Entry {
        QString target;
        QString temp;
    };
    QList<Entry> m_entries;
    QStringList m_obsolete;
    bool m_committed = false;
};
