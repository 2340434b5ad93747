#include "editor/sqlfileformat.h"

#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/filenames.h"
#include "platform/trimming.h"

#include <QFile>

QString SqlFileFormat::decode(const QByteArray& bytes) {
    const qsizetype nul = bytes.indexOf('\0');
    const QString raw = Cp1252::decode(nul < 0 ? bytes : bytes.left(nul));
    QString out;
    out.reserve(raw.size() + raw.size() / 16);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == QLatin1Char('\r')) {
            out += QLatin1String("\r\n");
            if (i + 1 < raw.size() && raw[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray SqlFileFormat::encode(const QString& text) {
    const QString t = Trimming::trimControl(text);
    if (t.isEmpty())
        return {};
    QString out;
    out.reserve(t.size() + 2);
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('\r')) {
            out += QLatin1String("\r\n");
            if (i + 1 < t.size() && t[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    out += QLatin1String("\r\n");
    return Cp1252::encode(out);
}

QString SqlFileFormat::read(const QString& path) {
    QFile file(FileNames::effective(path));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return decode(bytes);
}
