/*
 * Steps an editor's save state on each tick from whether its text is blank, and picks the glyph to
 * show.
 */
#include "editor/saveindicator.h"

#include "widgets/sqleditor.h"

#include <QTextDocument>

SaveIndicator::Tick SaveIndicator::tick(int state, bool blank) {
    // E.g. state 2 with its text cleared becomes -1, shows the blank glyph and returns state 0.
    if (state != 0 && blank)
        state = -1;
    else if (state == 0 && !blank)
        state = 1;
    else if (state == 1 && !blank)
        state = 2;
    if (state == -1)
        return {0, blankGlyph};
    if (state == 1)
        return {1, textGlyph};
    return {state, -1};
}

bool SaveIndicator::editorIsBlank(const SqlEditor& editor) {
    const QTextDocument* doc = editor.document();
    const int n = doc->characterCount();
    for (int i = 0; i < n; ++i) {
        const QChar c = doc->characterAt(i);
        // The paragraph separator is above 32 but counts as blank, as do spaces and control
        // characters.
        if (c.unicode() > 32 && c != QChar::ParagraphSeparator)
            return false;
    }
    return true;
}
