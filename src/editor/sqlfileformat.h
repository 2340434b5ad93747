#pragma once

#include "platform/textfileform.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <memory>

class QSaveFile;

// The on-disk form of SQL files: Windows-1252 bytes, CR LF line ends; a file
// that is valid UTF-8 and not plain ASCII keeps UTF-8 (see TextFileForm).
namespace SqlFileFormat {

// A file's text as the editor's document holds it: every line end (CR LF,
// lone CR, lone LF) one LF; up to the first NUL byte. Made in one pass over
// the bytes into one string, so a big file costs no extra copies.
struct EditorText {
    QString text;
    bool cutAtNul = false;   // there was a NUL byte
    TextFileForm form;       // how to write the text back
    int invalidUtf8Line = 0; // see invalidUtf8Line()
};
EditorText toEditorText(const QByteArray& bytes);
// A file's bytes; a file that cannot be read raises as read() does.
QByteArray readFile(const QString& path);
// A file's size; a file that cannot be opened raises as read() does.
qint64 fileSize(const QString& path);
// Reads a file as read() does, into the editor's form.
EditorText readEditorText(const QString& path);

// File bytes to editor text: ends at the first NUL byte (cutAtNul, when
// given, tells whether there was one); every lone CR or LF becomes CR LF.
// The form found (when given) says how to write the text back.
QString decode(const QByteArray& bytes, bool* cutAtNul = nullptr, TextFileForm* found = nullptr);

// The form of a file's bytes (up to a NUL byte).
TextFileForm detect(const QByteArray& bytes);
// What the form is called where the user sees it.
QString formName(const TextFileForm& form);

// Editor text to file bytes: trimmed of characters of code 32 or below,
// split at CR LF, lone CR and lone LF, each line followed by CR LF; a UTF-8
// file's lines keep the ends the file had (see TextFileForm).
QByteArray encode(const QString& text, const TextFileForm& form = {});

// For bytes that are UTF-8 text but for some invalid byte (so they read as
// Windows-1252), the 1-based line of the first invalid byte; 0 otherwise.
int invalidUtf8Line(const QByteArray& bytes);

// Reads a file into editor text; a file that cannot be read raises an
// AppError naming the file and the system's reason. invalidUtf8, when
// given, gets invalidUtf8Line() of what was read.
QString read(const QString& path, bool* cutAtNul = nullptr, TextFileForm* found = nullptr,
             int* invalidUtf8 = nullptr);

// Writes editor text to a file in the on-disk form. The bytes go to a
// temporary file beside it that replaces the file only when complete, so a
// failed write leaves nothing half-written under the name. A failure raises
// an AppError naming the file and the system's reason.
void write(const QString& path, const QString& text, const TextFileForm& form = {});

// A new version of an existing file, written completely to a temporary file
// beside it before anything else happens; commit() then puts it under the
// file's name in one step, with the file's permissions. Until then (and when
// it is dropped uncommitted) the file keeps its old text. A file the user may
// not write is refused, with the system's reason, before anything is written.
class Replacement {
public:
    Replacement(const QString& path, const QString& text, const TextFileForm& form = {});
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    void commit();

private:
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_native; // the name's bytes, when they are not UTF-8
    QFileDevice::Permissions m_permissions;
};

// Index of the first character the code page has no byte for, or -1. Such
// characters would be written as '?'.
qsizetype firstUnencodable(const QString& text);

} // namespace SqlFileFormat
