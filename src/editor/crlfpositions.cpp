#include "editor/crlfpositions.h"

#include <QPlainTextEdit>
#include <QTextCursor>

int CrlfPositions::toEditor(const QString& crlfText, qsizetype index) {
    index = qBound<qsizetype>(0, index, crlfText.size());
    qsizetype pairs = 0;
    // A pair counts once its LF lies before index.
    for (qsizetype i = 1; i < index; ++i)
        if (crlfText[i] == QLatin1Char('\n') && crlfText[i - 1] == QLatin1Char('\r'))
            ++pairs;
    return int(index - pairs);
}

void CrlfPositions::select(QPlainTextEdit& editor, const QString& crlfText, qsizetype start,
                           qsizetype length) {
    QTextCursor cursor(editor.document());
    cursor.setPosition(toEditor(crlfText, start));
    cursor.setPosition(toEditor(crlfText, start + length), QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}
