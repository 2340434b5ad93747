/*
 * Keeps a fixed table of paths that a signal handler deletes before the signal ends the process.
 * removeOnInterrupt claims a free slot, copies the encoded path and then marks the slot used.
 * keepOnInterrupt frees the first used slot with that path. The handler unlinks every used slot
 * and raises the signal again under its default action. A path of 4096 bytes or more, or one that
 * arrives when all 64 slots are taken, is not listed.
 */
#include "platform/processsignals.h"

#include <QFile>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The signal handler may neither allocate nor lock: the names wait in fixed
// slots, each claimed, written, then published to the handler.
constexpr int kSlots = 64;
constexpr int kPathBytes = 4096;
enum : int { kFree, kWriting, kUsed };

struct Slot {
    std::atomic<int> state{kFree};
    char path[kPathBytes];
};

Slot g_files[kSlots];

void removeFile(const char* path) {
#ifdef Q_OS_UNIX
    ::unlink(path);
#else
    std::remove(path);
#endif
}

extern "C" void onInterrupt(int signal) {
    for (Slot& s : g_files)
        if (s.state.load(std::memory_order_acquire) == kUsed)
            removeFile(s.path);
    // Restoring the default action before raising makes the process end the way that signal
    // normally ends it.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void ProcessSignals::ignoreFileSizeLimit() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void ProcessSignals::removeFilesOnInterrupt() {
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
#ifdef SIGHUP
    std::signal(SIGHUP, onInterrupt);
#endif
}

void ProcessSignals::removeOnInterrupt(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= kPathBytes)
        return;
    for (Slot& s : g_files) {
        int free = kFree;
        // The writing state keeps the handler from reading a path that is only half copied.
        if (s.state.compare_exchange_strong(free, kWriting, std::memory_order_acquire)) {
            std::memcpy(s.path, name.constData(), size_t(name.size()) + 1);
            s.state.store(kUsed, std::memory_order_release);
            return;
        }
    }
}

void ProcessSignals::keepOnInterrupt(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    for (Slot& s : g_files)
        if (s.state.load(std::memory_order_acquire) == kUsed && name == s.path) {
            s.state.store(kFree, std::memory_order_release);
            return;
        }
}
