#include "export/filereplacement.h"

#include "engine/engineerror.h"
#include "platform/filenames.h"
#include "platform/processsignals.h"
#include "platform/writefailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

QString FileReplacement::notAFile(const QString& target, const QString& kind) {
    return QStringLiteral("\"%1\" é %2, não um arquivo comum; só um arquivo comum pode "
                          "receber a exportação.")
        .arg(native(target), kind);
}

QString FileReplacement::cannotCreate(const QString& target, const QString& reason) {
    return QStringLiteral("Cannot create file \"%1\". %2").arg(native(target), reason);
}

FileReplacement::~FileReplacement() {
    if (!m_committed)
        discard();
}

QString FileReplacement::reserve(const QString& name) {
    // A symbolic link stays; the file it leads to is replaced.
    const QString target = FileNames::throughLinks(name);
    const QString special = FileNames::specialKind(target);
    if (!special.isEmpty())
        throw EngineError(notAFile(name, special));
    const QFileInfo info(target);
    if (info.exists() && (info.isDir() || !info.isWritable()))
        throw EngineError(cannotCreate(name, info.isDir() ? QStringLiteral("It is a folder.")
                                                          : QStringLiteral("Access denied.")));
    if (!info.dir().exists())
        throw EngineError(cannotCreate(name, QStringLiteral("The folder does not exist.")));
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
        throw EngineError(cannotCreate(name, writeFailureReason(file, error)));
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
    // Each new file takes its target's place in one rename, so a reader (or
    // another export of the same file) sees the old file or the new one,
    // never none. With several files, the old ones keep a second name until
    // all are in place, so a failure half way can put them all back.
    const bool several = m_entries.size() + m_obsolete.size() > 1;
    QHash<QString, QString> asides; // original path -> its second name
    auto dropAsides = [&] {
        for (const QString& aside : std::as_const(asides)) {
            QFile::remove(aside);
            ProcessSignals::keepOnInterrupt(aside);
        }
    };
    if (several) {
        QStringList replaced = m_obsolete;
        for (const Entry& e : std::as_const(m_entries))
            replaced.append(e.target);
        for (const QString& original : std::as_const(replaced)) {
            if (!QFileInfo::exists(original))
                continue;
            const QString aside = besideName(original, "old");
            ProcessSignals::removeOnInterrupt(aside);
            if (FileNames::secondName(original, aside))
                asides.insert(original, aside);
            else
                ProcessSignals::keepOnInterrupt(aside);
        }
    }
    QStringList placed;
    auto undo = [&] {
        for (const QString& target : std::as_const(placed)) {
            if (asides.contains(target))
                FileNames::replace(asides.take(target), target);
            else
                QFile::remove(target);
        }
        for (auto it = asides.cbegin(); it != asides.cend(); ++it)
            if (!QFileInfo::exists(it.key()))
                FileNames::replace(it.value(), it.key());
            else
                QFile::remove(it.value());
        for (const QString& aside : std::as_const(asides))
            ProcessSignals::keepOnInterrupt(aside);
    };
    for (const Entry& e : std::as_const(m_entries)) {
        if (const auto reason = FileNames::replace(e.temp, e.target)) {
            undo();
            throw EngineError(cannotCreate(e.target, *reason));
        }
        placed.append(e.target);
    }
    for (const QString& obsolete : std::as_const(m_obsolete)) {
        QFile file(obsolete);
        errno = 0;
        if (file.exists() && !file.remove()) {
            const QString reason = writeFailureReason(file, errno);
            undo();
            throw EngineError(cannotCreate(obsolete, reason));
        }
    }
    m_committed = true;
    for (const Entry& e : std::as_const(m_entries))
        ProcessSignals::keepOnInterrupt(e.temp);
    m_entries.clear();
    dropAsides();
}
