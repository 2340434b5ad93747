#pragma once

#include <QString>

// What the process does on signals that would otherwise end it without a word.
namespace ProcessSignals {

// A write past the process's file-size limit fails with its reason, like a
// full disk, instead of ending the process.
void ignoreFileSizeLimit();

// Ctrl+C, SIGTERM and SIGHUP remove the files listed below before the
// process ends as the signal says.
void removeFilesOnInterrupt();

// A file that must not outlive an interrupted process (a temporary file
// beside a target); forgotten once it is put in place or removed.
void removeOnInterrupt(const QString& path);
void keepOnInterrupt(const QString& path);

// Lists a file for removal on interrupt for as long as it lives.
class RemovedOnInterrupt {
public:
    explicit RemovedOnInterrupt(const QString& path) : m_path(path) { removeOnInterrupt(path); }
    ~RemovedOnInterrupt() { keepOnInterrupt(m_path); }
    RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
    RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

private:
    QString m_path;
};

} // namespace ProcessSignals
