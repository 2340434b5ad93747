#include "editor/sqlfileformat.h"

#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/filenames.h"
#include "platform/rawfilenames.h"
#include "platform/trimming.h"
#include "platform/writefailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>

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

namespace {

// A name Qt decoded with U+FFFD that stands for no single file of its folder.
[[noreturn]] void throwUndecodable(const QString& path) {
    throw AppError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": o nome não está em "
                                  "UTF-8 válido, e na pasta %2 não há um único arquivo que "
                                  "corresponda a ele.")
                       .arg(path, QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
}

} // namespace

QString SqlFileFormat::read(const QString& path, bool* cutAtNul, TextFileForm* found) {
    const QString name = FileNames::effective(path);
    QFile file;
    if (RawFileNames::isRaw(name)) {
        errno = 0;
        if (!RawFileNames::open(file, RawFileNames::native(name), QIODevice::ReadOnly))
            throw AppError(
                QStringLiteral("Cannot open file \"%1\". %2").arg(path, systemErrorText(errno)));
    } else {
        file.setFileName(name);
        if (!file.open(QIODevice::ReadOnly)) {
            if (name.contains(QChar::ReplacementCharacter) && !file.exists())
                throwUndecodable(path);
            throw AppError(
                QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
        }
    }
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
        errno = 0;
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const int error = errno;
            throw AppError(QStringLiteral("Cannot write file \"%1\". %2")
                               .arg(path, writeFailureReason(file, error)));
        }
        done += n;
    }
}

void commitPending(QSaveFile& file, const QString& path) {
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        throw AppError(QStringLiteral("Cannot write file \"%1\". %2")
                           .arg(path, writeFailureReason(file, error)));
    }
}

// QSaveFile can only name what Qt can spell: a file whose name is not UTF-8
// is written under a hidden stand-in name beside it, which then takes the
// file's own name.
QString standInFor(const QByteArray& native) {
    const QString folder = QFile::decodeName(native.left(native.lastIndexOf('/') + 1));
    return folder + QStringLiteral(".vantelo-%1.sql")
                        .arg(QRandomGenerator::global()->generate64() & 0xffffffffffULL, 10, 36,
                             QLatin1Char('0'));
}

// Replacing the file through a new one needs only the folder's permission;
// writing it in place, as the user asked, needs the file's. Empty when it
// may be written (or is gone meanwhile: nothing to refuse, its backup fails).
QString refusalOf(const QString& name, const QByteArray& native) {
    constexpr auto appending = QIODevice::WriteOnly | QIODevice::Append;
    QFile probe;
    if (native.isEmpty()) {
        probe.setFileName(name);
        return probe.open(appending | QIODevice::ExistingOnly) || !probe.exists()
                   ? QString()
                   : probe.errorString();
    }
    errno = 0;
    return RawFileNames::open(probe, native, appending) || errno == ENOENT ? QString()
                                                                           : systemErrorText(errno);
}

} // namespace

void SqlFileFormat::write(const QString& path, const QString& text, const TextFileForm& form) {
    QSaveFile file(FileNames::effective(path));
    writePending(file, path, text, form);
    commitPending(file, path);
}

SqlFileFormat::Replacement::Replacement(const QString& path, const QString& text,
                                        const TextFileForm& form)
    : m_path(path) {
    const QString name = FileNames::effective(path);
    if (RawFileNames::isRaw(name)) {
        m_native = RawFileNames::native(name);
        m_permissions = RawFileNames::permissions(m_native);
        m_file = std::make_unique<QSaveFile>(standInFor(m_native));
    } else {
        m_file = std::make_unique<QSaveFile>(name);
    }
    const QString refusal = refusalOf(name, m_native);
    if (!refusal.isEmpty())
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, refusal));
    writePending(*m_file, path, text, form);
}

SqlFileFormat::Replacement::~Replacement() = default; // uncommitted: the temporary file goes

void SqlFileFormat::Replacement::commit() {
    commitPending(*m_file, m_path);
    if (m_native.isEmpty())
        return;
    const QString standIn = m_file->fileName();
    QFile::setPermissions(standIn, m_permissions);
    if (!RawFileNames::rename(QFile::encodeName(standIn), m_native)) {
        const int error = errno;
        QFile::remove(standIn);
        throw AppError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(m_path, systemErrorText(error)));
    }
}

qsizetype SqlFileFormat::firstUnencodable(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!Cp1252::canEncode(QString(text[i])))
            return i;
    return -1;
}
