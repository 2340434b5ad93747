#pragma once

#include <QString>

// The search of find and replace: forward, exact or ignoring the case of the
// ASCII letters only (accented letters match only in the same case).
namespace TextSearch {

// 0-based index of the first occurrence of what in text at or after from, or
// -1. An empty search text is never found.
qsizetype indexOf(const QString& text, const QString& what, qsizetype from, bool matchCase);

} // namespace TextSearch
