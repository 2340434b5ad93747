#include "export/filereplacement.h"

#include "engine/engineerror.h"
#include "platform/filenames.h"
#include "platform/processsignals.h"
#include "platform/writefailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

namespace {

// A name beside target that nothing uses yet, hidden where dot files are.
QString besideName(const QString& target, const char* kind) {
    const QFileInfo info(target);
    return info.dir().filePath(QStringLiteral(".%1.%2.%3")
                                   .arg(info.fileName())
                                   .arg(QRandomGenerator::global()->generate64() & 0xffffffffffULL,
                                        10, 36, QLatin1Char('0'))
                                   .arg(QLatin1String(kind)));
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// A replaced file keeps its mode (a private file stays private) and, where
// the system allows, its owner; a new one has the mode the umask gives. The user bits say what this
// process may do, not the file's mode, so they stay out.
void keepMode(const QFileInfo& target, const QString& temp) {
    if (!target.exists())
        return;
    constexpr auto userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    FileNames::keepOwner(target.absoluteFilePath(), temp);
    QFile::setPermissions(temp, target.permissions() & ~userBits);
}

} // namespace

QString FileReplacement::cannotCreate(const QString& target, const QString& reason) {
    return QStringLiteral("Cannot create file \"%1\". %2").arg(native(target), reason);
}

FileReplacement::~FileReplacement() {
    if (!m_committed)
        discard();
}

QString FileReplacement::reserve(const QString& target) {
    const QFileInfo info(target);
    if (info.exists() && (info.isDir() || !info.isWritable()))
        throw EngineError(cannotCreate(target, info.isDir() ? QStringLiteral("It is a folder.")
                                                            : QStringLiteral("Access denied.")));
    if (!info.dir().exists())
        throw EngineError(cannotCreate(target, QStringLiteral("The folder does not exist.")));
    for (int attempt = 0;; ++attempt) {
        const QString temp = besideName(target, "tmp");
        QFile file(temp);
        ProcessSignals::removeOnInterrupt(temp); // listed before it exists: no moment unlisted
        errno = 0;
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            m_entries.append({info.absoluteFilePath(), temp});
            keepMode(info, temp);
            return temp;
        }
        const int error = errno;
        ProcessSignals::keepOnInterrupt(temp);
        if (QFile::exists(temp) && attempt < 10)
            continue;
        throw EngineError(cannotCreate(target, writeFailureReason(file, error)));
    }
}

void FileReplacement::removeOnCommit(const QString& path) {
    m_obsolete.append(QFileInfo(path).absoluteFilePath());
}

void FileReplacement::discard() {
    for (const Entry& e : std::as_const(m_entries)) {
        QFile::remove(e.temp);
        ProcessSignals::keepOnInterrupt(e.temp);
    }
    m_entries.clear();
}

void FileReplacement::commit() {
    // Everything that will be replaced or removed steps aside first, so a
    // failure half way can put it all back.
    QList<QPair<QString, QString>> asides; // (original path, its name aside)
    QStringList placed;
    auto undo = [&] {
        for (const QString& p : std::as_const(placed))
            QFile::remove(p);
        for (const auto& [original, aside] : std::as_const(asides))
            QFile::rename(aside, original);
    };
    QStringList replaced;
    for (const Entry& e : std::as_const(m_entries))
        replaced.append(e.target);
    replaced += m_obsolete;
    for (const QString& original : std::as_const(replaced)) {
        if (!QFileInfo::exists(original))
            continue;
        const QString aside = besideName(original, "old");
        QFile file(original);
        errno = 0;
        if (!file.rename(aside)) {
            const QString reason = writeFailureReason(file, errno);
            undo();
            throw EngineError(cannotCreate(original, reason));
        }
        asides.append({original, aside});
    }
    for (const Entry& e : std::as_const(m_entries)) {
        QFile file(e.temp);
        errno = 0;
        if (!file.rename(e.target)) {
            const QString reason = writeFailureReason(file, errno);
            undo();
            throw EngineError(cannotCreate(e.target, reason));
        }
        placed.append(e.target);
    }
    m_committed = true;
    for (const Entry& e : std::as_const(m_entries))
        ProcessSignals::keepOnInterrupt(e.temp);
    m_entries.clear();
    for (const auto& [original, aside] : std::as_const(asides))
        QFile::remove(aside);
}
