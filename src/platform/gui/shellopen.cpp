/*
 * Turns an existing local path into a file URL and anything else into a guessed address, then asks
 * the desktop to open it.
 */
#include "platform/gui/shellopen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool shellOpen(const QString& documentOrAddress) {
    const QUrl url = QFileInfo::exists(documentOrAddress)
                         ? QUrl::fromLocalFile(QFileInfo(documentOrAddress).absoluteFilePath())
                         : QUrl::fromUserInput(documentOrAddress);
    return url.isValid() && QDesktopServices::openUrl(url);
}
