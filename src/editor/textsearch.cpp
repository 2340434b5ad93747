/*
 * Finds a search text forward from an index, either exactly or with the ASCII letters case-folded.
 */
#include "editor/textsearch.h"

#include "platform/textcase.h"

qsizetype TextSearch::indexOf(const QString& text, const QString& what, qsizetype from,
                              bool matchCase) {
    // A start at or past the end gives -1 at once.
    if (what.isEmpty() || from < 0 || from >= text.size())
        return -1;
    if (matchCase)
        return text.indexOf(what, from, Qt::CaseSensitive);
    // ASCII folding keeps every index in place.
    return TextCase::asciiUpper(text).indexOf(TextCase::asciiUpper(what), from, Qt::CaseSensitive);
}
