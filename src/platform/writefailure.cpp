/*
 * Prefers Qt's own error text. It falls back on strerror of the saved errno when Qt has none, or
 * only its generic unknown-error text in plain or translated form.
 */
#include "platform/writefailure.h"

#include <QIODevice>

#include <cstring>

namespace {

bool isRealReason(const QString& text) {
    return !text.isEmpty() && text != QLatin1String("Unknown error") &&
           text != QIODevice::tr("Unknown error");
}

} // namespace

QString systemErrorText(int savedErrno) {
    if (savedErrno == 0)
        return QStringLiteral("A gravação parou antes do fim, e o sistema não disse por quê.");
    return QString::fromLocal8Bit(std::strerror(savedErrno));
}

QString writeFailureReason(const QIODevice& device, int savedErrno) {
    const QString qt = device.errorString();
    return isRealReason(qt) ? qt : systemErrorText(savedErrno);
}
