#pragma once

#include <QString>

// Trimming of every character of code 32 or below (blanks, tabs, CR, LF and
// the other control characters), the rule for blank text, executed text and
// saved text.
namespace Trimming {

QString trimControl(const QString& text);
bool isBlank(const QString& text);

} // namespace Trimming
