#pragma once

// How an editor's file is written: Windows-1252 with CR LF lines, unless the
// file was found in UTF-8; then UTF-8 as found, with or without its
// byte-order mark, with its line ends (LF only, or CR LF).
struct TextFileForm {
    bool utf8 = false;
    bool byteOrderMark = false;
    bool lineFeeds = false;
    bool operator==(const TextFileForm&) const = default;
};
