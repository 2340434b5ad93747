/*
 * A plain-text editor set up for SQL: fixed-pitch font, no wrapping, Tab moving focus. Line ends
 * are converted at its edges, CR LF going out and any form accepted coming in, and an error mark
 * lives as the only extra selection until the document's revision moves past the one recorded when
 * it was set.
 */
#include "widgets/sqleditor.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

SqlEditor::SqlEditor(QWidget* parent) : QPlainTextEdit(parent) {
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::Text, pal.color(QPalette::WindowText));
    setPalette(pal);
    // Only an edit (a new revision) ends the mark; recolouring is none.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (hasErrorMark() && document()->revision() != m_markRevision)
            setExtraSelections({});
    });
}

void SqlEditor::keyPressEvent(QKeyEvent* event) {
    // The popup's keys are ignored here, so the editor neither types nor acts on them and they
    // travel on to the parent.
    if (m_completionPopup && m_completionPopup->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab: event->ignore(); return;
        default: break;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SqlEditor::markError(int position) {
    QTextCursor cursor(document());
    // characterCount counts the closing paragraph separator, so for "ab" it is 3 and positions
    // clamp to 0..2, the last being the end of the text.
    cursor.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    setTextCursor(cursor);
    QTextEdit::ExtraSelection mark;
    mark.cursor = cursor;
    // The character itself, or the line's end when the failure is there.
    if (!mark.cursor.atBlockEnd())
        mark.cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    else
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    mark.format.setBackground(QColor(255, 160, 160));
    mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    mark.format.setUnderlineColor(Qt::red);
    setExtraSelections({mark});
    // Recorded so the contentsChanged handler keeps the mark until the revision changes.
    m_markRevision = document()->revision();
    ensureCursorVisible();
}

QString SqlEditor::text() const {
    // The raw text keeps no-break spaces, which the plain text turns into blanks.
    QString t = document()->toRawText();
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // Separators become LF first, then every LF becomes CR LF, so "a\nb" comes out as "a\r\nb".
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void SqlEditor::setText(const QString& text) {
    QString t = text;
    // CR LF is collapsed before lone CRs are turned into LF; otherwise each CR LF would make two
    // line ends.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(t);
}

bool SqlEditor::isModified() const { return document()->isModified(); }

void SqlEditor::setModified(bool modified) { document()->setModified(modified); }
