/*
 * Maps indexes counted in the CR LF form of an editor's text onto the document's positions, and
 * turns such an index range into the editor's selection.
 */
#include "editor/crlfpositions.h"

#include "sql/textpositions.h"

#include <QPlainTextEdit>
#include <QTextCursor>

int CrlfPositions::toEditor(const QString& crlfText, qsizetype index) {
    return int(TextPositions::toEditor(crlfText, index));
}

void CrlfPositions::select(QPlainTextEdit& editor, const QString& crlfText, qsizetype start,
                           qsizetype length) {
    QTextCursor cursor(editor.document());
    cursor.setPosition(toEditor(crlfText, start));
    // Each end is converted on its own, so a CR LF inside the range counts as one position in the
    // document.
    cursor.setPosition(toEditor(crlfText, start + length), QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}
