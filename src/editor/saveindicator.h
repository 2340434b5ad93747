#pragma once

class SqlEditor;

// The save button's glyph follows the current editor: blank glyph (image
// entry 7) while its text is blank, text glyph (entry 8) while it is not.
namespace SaveIndicator {

constexpr int blankGlyph = 7;
constexpr int textGlyph = 8;

struct Tick {
    int state; // the editor's new save state
    int glyph; // image entry to show now, or -1 to leave the glyph alone
};

// One tick of the indicator for a save state and the blankness of the text.
Tick tick(int state, bool blank);

// True when the editor's text has nothing above code 32; stops at the first
// visible character instead of copying the whole text.
bool editorIsBlank(const SqlEditor& editor);

} // namespace SaveIndicator
