/*
 * Any code at or below 32 counts as blank. trimControl cuts such characters from both ends only,
 * and isBlank is true for empty text.
 */
#include "platform/trimming.h"

QString Trimming::trimControl(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

bool Trimming::isBlank(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 32)
            return false;
    return true;
}
