#include "editor/sqlfileformat.h"

#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/filenames.h"
#include "platform/trimming.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Every line end, CR LF, lone CR or lone LF, as CR LF.
QString withCrLf(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString SqlFileFormat::decode(const QByteArray& bytes) {
    const qsizetype nul = bytes.indexOf('\0');
    return withCrLf(Cp1252::decode(nul < 0 ? bytes : bytes.left(nul)));
}

QByteArray SqlFileFormat::encode(const QString& text) {
    const QString t = Trimming::trimControl(text);
    if (t.isEmpty())
        return {};
    return Cp1252::encode(withCrLf(t) + QLatin1String("\r\n"));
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

void SqlFileFormat::write(const QString& path, const QString& text) {
    const QString name = FileNames::effective(path);
    if (QFileInfo(name).isDir())
        throw AppError(QStringLiteral("Cannot create file \"%1\". Is a directory").arg(path));
    // Unbuffered, so that a short write (a full disk) is seen here: a
    // buffered one only fails in the flush at commit, which reports success.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw AppError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = encode(text);
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            throw AppError(
                QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
        done += n;
    }
    if (!file.commit())
        throw AppError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
}

qsizetype SqlFileFormat::firstUnencodable(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!Cp1252::canEncode(QString(text[i])))
            return i;
    return -1;
}
