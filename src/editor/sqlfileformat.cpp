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

// The lines of text and the end of each: 'n' LF, 'r' CR, 'w' CR LF, '-' none
// (a last line without an end; an empty text after the last end is no line).
struct Lines {
    QStringList texts;
    QByteArray ends;
};

Lines splitLines(const QString& text) {
    Lines out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        out.texts << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            out.ends += 'w';
            ++i;
        } else {
            out.ends += c == QLatin1Char('\r') ? 'r' : 'n';
        }
        start = i + 1;
    }
    if (start < text.size()) {
        out.texts << text.mid(start);
        out.ends += '-';
    }
    return out;
}

QLatin1String endText(char kind) {
    switch (kind) {
    case 'n': return QLatin1String("\n");
    case 'r': return QLatin1String("\r");
    default: return QLatin1String("\r\n");
    }
}

// The end most lines of the file had.
char commonEnd(const QByteArray& ends) {
    const qsizetype lf = ends.count('n'), cr = ends.count('r'), crlf = ends.count('w');
    return lf > crlf && lf >= cr ? 'n' : cr > crlf && cr > lf ? 'r' : 'w';
}

// The text with the line ends the file had: a line found again at the start
// or at the end of the file keeps its own end, an edited line takes the end
// of the line it replaced, a line added the file's usual one. The last line
// ends as the file's did.
QString withFoundEnds(const QString& text, const TextFileForm& form) {
    const Lines now = splitLines(text);
    const qsizetype n = now.texts.size(), m = form.lineEnds.size();
    QList<size_t> hashes;
    hashes.reserve(n);
    for (const QString& line : now.texts)
        hashes << qHash(line);
    qsizetype head = 0;
    while (head < std::min(n, m) && hashes[head] == form.lineHashes[head])
        ++head;
    qsizetype tail = 0;
    while (tail < std::min(n, m) - head && hashes[n - 1 - tail] == form.lineHashes[m - 1 - tail])
        ++tail;
    const char usual = commonEnd(form.lineEnds);
    const bool endsWithLine = m > 0 && form.lineEnds.back() != '-';
    QString out;
    out.reserve(text.size() + n);
    for (qsizetype i = 0; i < n; ++i) {
        char end = usual;
        if (i < head)
            end = form.lineEnds[i];
        else if (i >= n - tail)
            end = form.lineEnds[m - (n - i)];
        else if (head + (i - head) < m - tail)
            end = form.lineEnds[head + (i - head)];
        if (end == '-')
            end = usual;
        out += now.texts[i];
        if (i + 1 < n || endsWithLine)
            out += endText(end);
    }
    return out;
}

} // namespace

namespace {
const QByteArray utf8Mark("\xEF\xBB\xBF");
}

TextFileForm SqlFileFormat::detect(const QByteArray& bytes) { return toEditorText(bytes).form; }

QString SqlFileFormat::formName(const TextFileForm& form) {
    if (!form.utf8)
        return QStringLiteral("Windows-1252");
    return form.byteOrderMark ? QStringLiteral("UTF-8 com BOM") : QStringLiteral("UTF-8");
}

QString SqlFileFormat::decode(const QByteArray& bytes, bool* cutAtNul, TextFileForm* found) {
    EditorText loaded = toEditorText(bytes);
    if (cutAtNul)
        *cutAtNul = loaded.cutAtNul;
    if (found)
        *found = loaded.form;
    return loaded.text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QByteArray SqlFileFormat::encode(const QString& text, const TextFileForm& form) {
    const QString t = Trimming::trimControl(text);
    if (t.isEmpty())
        return {};
    if (!form.utf8)
        return Cp1252::encode(withCrLf(t) + QLatin1String("\r\n"));
    if (!form.lineEnds.isEmpty())
        return (form.byteOrderMark ? utf8Mark : QByteArray()) + withFoundEnds(t, form).toUtf8();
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

namespace {

// The length of the well-formed UTF-8 sequence at i (a multi-byte one), or 0.
int utf8Sequence(const QByteArray& b, qsizetype i) {
    const uchar lead = uchar(b[i]);
    int length = 0;
    uchar low = 0x80, high = 0xBF; // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + length > b.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const uchar c = uchar(b[i + k]);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

} // namespace

int SqlFileFormat::invalidUtf8Line(const QByteArray& bytes) {
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray text = nul < 0 ? bytes : bytes.left(nul);
    qsizetype valid = 0;
    qsizetype firstInvalid = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (uchar(text[i]) < 0x80)
            continue;
        if (const int length = utf8Sequence(text, i)) {
            ++valid;
            i += length - 1;
        } else if (firstInvalid < 0) {
            firstInvalid = i;
        }
    }
    if (valid == 0 || firstInvalid < 0)
        return 0;
    // Lines as the editor counts them: CR LF, lone CR and lone LF end one.
    const QByteArray before = text.left(firstInvalid);
    return int(before.count('\n') + before.count('\r') - before.count("\r\n")) + 1;
}

namespace {

void openForReading(QFile& file, const QString& path) {
    const QString name = FileNames::effective(path);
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
}

} // namespace

qint64 SqlFileFormat::fileSize(const QString& path) {
    QFile file;
    openForReading(file, path);
    return file.size();
}

QByteArray SqlFileFormat::readFile(const QString& path) {
    QFile file;
    openForReading(file, path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return bytes;
}

namespace {

// What a scan of the bytes as UTF-8 found: the well-formed multi-byte
// sequences and where the first byte that is none is (-1: none).
struct Utf8Scan {
    qsizetype sequences = 0;
    qsizetype firstInvalid = -1;
};

Utf8Scan scanUtf8(const QByteArray& b, qsizetype size) {
    Utf8Scan scan;
    for (qsizetype i = 0; i < size; ++i) {
        if (uchar(b[i]) < 0x80)
            continue;
        if (const int length = utf8Sequence(b, i); length && i + length <= size) {
            ++scan.sequences;
            i += length - 1;
        } else if (scan.firstInvalid < 0) {
            scan.firstInvalid = i;
        }
    }
    return scan;
}

// Lines as the editor counts them: CR LF, lone CR and lone LF end one.
int lineAt(const QByteArray& b, qsizetype at) {
    int line = 1;
    for (qsizetype i = 0; i < at; ++i) {
        if (b[i] == '\n' || (b[i] == '\r' && (i + 1 >= at || b[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// Every line end of text, in place, as one LF. With form given, it gets each
// line's end and the hash of its text (see TextFileForm).
void toLineFeeds(QString& text, TextFileForm* form) {
    QChar* d = text.data();
    const qsizetype n = text.size();
    qsizetype out = 0, lineStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = d[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            d[out++] = c;
            continue;
        }
        char end = c == QLatin1Char('\r') ? 'r' : 'n';
        if (end == 'r' && i + 1 < n && d[i + 1] == QLatin1Char('\n')) {
            end = 'w';
            ++i;
        }
        if (form) {
            form->lineHashes << qHash(QStringView(d + lineStart, out - lineStart));
            form->lineEnds += end;
        }
        d[out++] = QLatin1Char('\n');
        lineStart = out;
    }
    if (form && lineStart < out) {
        form->lineHashes << qHash(QStringView(d + lineStart, out - lineStart));
        form->lineEnds += '-';
    }
    text.truncate(out);
}

} // namespace

SqlFileFormat::EditorText SqlFileFormat::toEditorText(const QByteArray& bytes) {
    EditorText out;
    const qsizetype nul = bytes.indexOf('\0');
    out.cutAtNul = nul >= 0;
    const qsizetype size = nul < 0 ? bytes.size() : nul;
    const QByteArrayView text(bytes.constData(), size);
    const bool mark = text.startsWith(utf8Mark);
    const Utf8Scan scan = scanUtf8(bytes, size);
    // For bytes that are UTF-8 but for some invalid byte, the line of the
    // first: they read as Windows-1252, and the user hears why.
    if (scan.sequences > 0 && scan.firstInvalid >= 0)
        out.invalidUtf8Line = lineAt(bytes, scan.firstInvalid);
    const bool nonAscii = scan.firstInvalid >= 0 || scan.sequences > (mark ? 1 : 0);
    if (scan.firstInvalid < 0 && (mark || nonAscii)) {
        const QByteArrayView body = mark ? text.sliced(utf8Mark.size()) : text;
        // A second mark after the first is text, as the file has it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        QString decoded = decoder.decode(body);
        if (!decoder.hasError()) {
            out.form.utf8 = true;
            out.form.byteOrderMark = mark;
            out.text = std::move(decoded);
            toLineFeeds(out.text, &out.form);
            out.form.lineFeeds = out.form.lineEnds.contains('n') &&
                                 !out.form.lineEnds.contains('r') &&
                                 !out.form.lineEnds.contains('w');
            return out;
        }
    }
    out.text = Cp1252::decode(nul < 0 ? bytes : bytes.left(nul));
    toLineFeeds(out.text, nullptr);
    return out;
}

SqlFileFormat::EditorText SqlFileFormat::readEditorText(const QString& path) {
    return toEditorText(readFile(path));
}

QString SqlFileFormat::read(const QString& path, bool* cutAtNul, TextFileForm* found,
                            int* invalidUtf8) {
    EditorText loaded = readEditorText(path);
    if (cutAtNul)
        *cutAtNul = loaded.cutAtNul;
    if (found)
        *found = loaded.form;
    if (invalidUtf8)
        *invalidUtf8 = loaded.invalidUtf8Line;
    return loaded.text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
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
