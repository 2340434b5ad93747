/*
 * Remembers the folder of the last chosen file in native separators, falling back to the
 * executable's folder.
 */
#include "editor/lastfolder.h"

#include "platform/appinfo.h"

#include <QDir>
#include <QFileInfo>

QString LastFolder::initialDir() const {
    return m_folder.isEmpty() ? AppInfo::executableFolder() : m_folder;
}

void LastFolder::followFile(const QString& chosenPath) {
    m_folder = QDir::toNativeSeparators(QFileInfo(chosenPath).absolutePath());
}
