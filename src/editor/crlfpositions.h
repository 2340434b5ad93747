#pragma once

#include <QString>

class QPlainTextEdit;

// Search positions are counted in the editor's text as the program sees it,
// where every line break is CR LF (two characters); the editor's document
// counts one. The conversion is the SQL reader's (sql/textpositions.h);
// this puts its result in an editor.
namespace CrlfPositions {

// The editor position of a 0-based index into crlfText (the editor's text
// with CR LF breaks).
int toEditor(const QString& crlfText, qsizetype index);

// Selects length characters of crlfText from start in the editor, leaving
// the cursor at the end of the selection.
void select(QPlainTextEdit& editor, const QString& crlfText, qsizetype start, qsizetype length);

} // namespace CrlfPositions
