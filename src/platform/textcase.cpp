/*
 * ASCII-only case helpers move just a–z and A–Z by 32 and leave accented and other letters as they
 * are. The prefix and equality tests compare both sides upper-cased. Only localeUpper follows the
 * system locale's rules.
 */
#include "platform/textcase.h"

#include <QLocale>

namespace {
QChar upper(QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c; }
QChar lower(QChar c) { return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c; }
} // namespace

QString TextCase::asciiUpper(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        c = upper(c);
    return out;
}

QString TextCase::asciiLower(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        c = lower(c);
    return out;
}

// For example, "select x" starts with "SeLeCt". A prefix longer than the text gives false, and an
// empty prefix gives true.
bool TextCase::asciiStartsWith(const QString& text, const QString& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (upper(text[i]) != upper(prefix[i]))
            return false;
    return true;
}

// Equal lengths plus a prefix match over the whole length mean the two strings match entirely.
bool TextCase::asciiEquals(const QString& a, const QString& b) {
    return a.size() == b.size() && asciiStartsWith(a, b);
}

QString TextCase::localeUpper(const QString& text) { return QLocale::system().toUpper(text); }
