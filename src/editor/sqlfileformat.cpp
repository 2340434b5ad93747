#include "editor/sqlfileformat.h"

#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/filenames.h"
#include "platform/trimming.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>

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

namespace {
const QByteArray utf8Mark("\xEF\xBB\xBF");
}

TextFileForm SqlFileFormat::detect(const QByteArray& bytes) {
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray text = nul < 0 ? bytes : bytes.left(nul);
    TextFileForm form;
    form.byteOrderMark = text.startsWith(utf8Mark);
    const QByteArray body = form.byteOrderMark ? text.mid(utf8Mark.size()) : text;
    const bool ascii =
        std::all_of(body.begin(), body.end(), [](char c) { return uchar(c) < 0x80; });
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(body); // converts only when assigned
    form.utf8 = !decoder.hasError() && (form.byteOrderMark || !ascii);
    if (!form.utf8)
        return {};
    form.lineFeeds = body.contains('\n') && !body.contains('\r');
    return form;
}

QString SqlFileFormat::formName(const TextFileForm& form) {
    if (!form.utf8)
        return QStringLiteral("Windows-1252");
    return form.byteOrderMark ? QStringLiteral("UTF-8 com BOM") : QStringLiteral("UTF-8");
}

QString SqlFileFormat::decode(const QByteArray& bytes, bool* cutAtNul, TextFileForm* found) {
    const qsizetype nul = bytes.indexOf('\0');
    if (cutAtNul)
        *cutAtNul = nul >= 0;
    const QByteArray text = nul < 0 ? bytes : bytes.left(nul);
    const TextFileForm form = detect(text);
    if (found)
        *found = form;
    if (!form.utf8)
        return withCrLf(Cp1252::decode(text));
    return withCrLf(QString::fromUtf8(form.byteOrderMark ? text.mid(utf8Mark.size()) : text));
}

QByteArray SqlFileFormat::encode(const QString& text, const TextFileForm& form) {
    const QString t = Trimming::trimControl(text);
    if (t.isEmpty())
        return {};
    if (!form.utf8)
        return Cp1252::encode(withCrLf(t) + QLatin1String("\r\n"));
    QString lines = withCrLf(t) + QLatin1String("\r\n");
    if (form.lineFeeds)
        lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return (form.byteOrderMark ? utf8Mark : QByteArray()) + lines.toUtf8();
}

QString SqlFileFormat::read(const QString& path, bool* cutAtNul, TextFileForm* found) {
    QFile file(FileNames::effective(path));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return decode(bytes, cutAtNul, found);
}

namespace {

// The text, complete, in a temporary file beside path; nothing is under the
// name yet.
void writePending(QSaveFile& file, const QString& path, const QString& text,
                  const TextFileForm& form) {
    if (QFileInfo(file.fileName()).isDir())
        throw AppError(QStringLiteral("Cannot create file \"%1\". Is a directory").arg(path));
    // Unbuffered, so that a short write (a full disk) is seen here: a
    // buffered one only fails in the flush at commit, which reports success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw AppError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = SqlFileFormat::encode(text, form);
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            throw AppError(
                QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
        done += n;
    }
}

void commitPending(QSaveFile& file, const QString& path) {
    if (!file.commit())
        throw AppError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
}

} // namespace

void SqlFileFormat::write(const QString& path, const QString& text, const TextFileForm& form) {
    QSaveFile file(FileNames::effective(path));
    writePending(file, path, text, form);
    commitPending(file, path);
}

SqlFileFormat::Replacement::Replacement(const QString& path, const QString& text,
                                        const TextFileForm& form)
    : m_path(path), m_file(std::make_unique<QSaveFile>(FileNames::effective(path))) {
    // Replacing the file through a new one needs only the folder's
    // permission; writing it in place, as the user asked, needs the file's.
    // (A file that is gone meanwhile has nothing to refuse; its backup fails.)
    QFile probe(m_file->fileName());
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly) &&
        probe.exists())
        throw AppError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, probe.errorString()));
    probe.close();
    writePending(*m_file, path, text, form);
}

SqlFileFormat::Replacement::~Replacement() = default; // uncommitted: the temporary file goes

void SqlFileFormat::Replacement::commit() { commitPending(*m_file, m_path); }

qsizetype SqlFileFormat::firstUnencodable(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!Cp1252::canEncode(QString(text[i])))
            return i;
    return -1;
}
