/*
 * Converts positions between a text whose line breaks are two-character CR LF pairs and an editor
 * that counts each break once, by counting pairs before an index or by stepping forward over them.
 */
#include "sql/textpositions.h"

#include <QtGlobal>

qsizetype TextPositions::toEditor(QStringView crlfText, qsizetype index) {
    // Clamping first means a negative index gives 0 and an index past the end gives the editor
    // length of the whole text.
    index = qBound<qsizetype>(0, index, crlfText.size());
    qsizetype pairs = 0;
    // A pair counts once its LF lies before index.
    for (qsizetype i = 1; i < index; ++i)
        if (crlfText[i] == u'\n' && crlfText[i - 1] == u'\r')
            ++pairs;
    return index - pairs;
}

qsizetype TextPositions::toCrlf(QStringView crlfText, qsizetype editorPosition) {
    qsizetype index = 0;
    for (qsizetype seen = 0; seen < editorPosition && index < crlfText.size(); ++seen) {
        const bool pair =
            crlfText[index] == u'\r' && index + 1 < crlfText.size() && crlfText[index + 1] == u'\n';
        // Each editor character covers one index, or two for a CR LF pair; for "a\r\nb", editor
        // position 2 walks 'a', then the pair, and lands on index 3, the 'b'.
        index += pair ? 2 : 1;
    }
    return index;
}
