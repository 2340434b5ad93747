/*
 * Registers this object as the handler for http and https addresses on construction, and
 * unregisters both schemes on destruction.
 */
#include "support/browserrecorder.h"

#include <QDesktopServices>

BrowserRecorder::BrowserRecorder() {
    for (const char* scheme : {"http", "https"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
}

BrowserRecorder::~BrowserRecorder() {
    for (const char* scheme : {"http", "https"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}
