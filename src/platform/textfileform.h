#pragma once

#include <QByteArray>
#include <QList>

// How an editor's file is written: Windows-1252 with CR LF lines, unless the
// file was found in UTF-8; then UTF-8 as found, with or without its
// byte-order mark, with its line ends (LF only, or CR LF, or a mix of them).
struct TextFileForm {
    bool utf8 = false;
    bool byteOrderMark = false;
    bool lineFeeds = false;
    // A UTF-8 file's own line ends, one letter a line ('n' LF, 'r' CR, 'w'
    // CR LF, '-' a last line without one), and a hash of each line's text,
    // so that a save gives every line found again the end it had.
    QByteArray lineEnds;
    QList<size_t> lineHashes;
    bool operator==(const TextFileForm&) const = default;
};
