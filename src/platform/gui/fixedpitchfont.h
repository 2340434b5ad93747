#pragma once

#include <QFont>

// A font whose characters all take the same width, so text laid out in
// columns (a server's statement with a caret under the failure) keeps them.
// The system's choice is checked, since fontconfig may answer "monospace"
// with a font Qt does not lay out as fixed pitch; known monospaced families
// follow.
QFont fixedPitchFont();

// Whether every character of font takes the same width, as measured.
bool isFixedPitch(const QFont& font);
