/*
 * Runs find and replace in the host's current editor from two modeless dialogs that are made on
 * first use. Their presses go through runCommand into the three handlers. All of them share
 * m_position, which is 0 to search from the top and otherwise the 1-based index of the last hit. A
 * miss resets it to 0 and reports, worded by whether the search started at the top.
 */
#include "editor/findreplace.h"

#include "editor/crlfpositions.h"
#include "editor/editorhost.h"
#include "editor/findreplacedialog.h"
#include "editor/textsearch.h"
#include "platform/gui/commandrunner.h"
#include "platform/gui/dialogs.h"
#include "widgets/sqleditor.h"

#include <QTextCursor>

FindReplace::FindReplace(EditorHost& host, QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_host(host), m_dialogParent(dialogParent) {}

FindReplaceDialog* FindReplace::FDLocalizar() {
    // The dialog is made once and kept, so its text and case choice last between openings.
    if (!m_find) {
        m_find = new FindReplaceDialog(false, m_dialogParent);
        connect(m_find, &FindReplaceDialog::findNextClicked, this,
                [this] { runCommand([this] { FDLocalizarFind(); }); });
    }
    return m_find;
}

FindReplaceDialog* FindReplace::RDSubstituir() {
    if (!m_replace) {
        m_replace = new FindReplaceDialog(true, m_dialogParent);
        const auto replace = [this] { runCommand([this] { RDSubstituirReplace(); }); };
        connect(m_replace, &FindReplaceDialog::replaceClicked, this, replace);
        connect(m_replace, &FindReplaceDialog::replaceAllClicked, this, replace);
        connect(m_replace, &FindReplaceDialog::findNextClicked, this,
                [this] { runCommand([this] { RDSubstituirFind(); }); });
    }
    return m_replace;
}

void FindReplace::btLocalizarClick() {
    // Opening either dialog restarts the search at the top of the text.
    m_position = 0;
    FDLocalizar()->present();
}

void FindReplace::btSubstituirClick() {
    m_position = 0;
    RDSubstituir()->present();
}

void FindReplace::FDLocalizarFind() {
    findNext(FDLocalizar()->findText(), FDLocalizar()->matchCase());
}

// The replace dialog's Find Next searches as the find dialog's does, with the
// replace dialog's own text and case choice.
void FindReplace::RDSubstituirFind() {
    findNext(RDSubstituir()->findText(), RDSubstituir()->matchCase());
}

void FindReplace::findNext(const QString& what, bool matchCase) {
    SqlEditor* editor = m_host.currentEditor();
    const QString text = editor->text();
    const bool fromTop = m_position == 0;
    // Continue just after the previous occurrence (1-based position P: index P - 1 + length).
    const qsizetype from = fromTop ? 0 : qsizetype(m_position) - 1 + what.size();
    // E.g. "aa" last found at index 4 gives P 5 and from 6, so an overlapping "aa" at index 5 is
    // skipped.
    const qsizetype at = TextSearch::indexOf(text, what, from, matchCase);
    if (at < 0) {
        notFound(what, fromTop);
        return;
    }
    // Stored 1-based so that 0 can mean "from the top"; a hit at index 0 becomes 1.
    m_position = int(at) + 1;
    CrlfPositions::select(*editor, text, at, what.size());
    focusEditor();
}

// Every press replaces the first occurrence counted from the top of the text.
void FindReplace::RDSubstituirReplace() {
    const QString what = RDSubstituir()->findText();
    SqlEditor* editor = m_host.currentEditor();
    const QString text = editor->text();
    // Searches from index 0 regardless of m_position; the selection made below covers the hit, so
    // insertText replaces exactly it.
    const qsizetype at = TextSearch::indexOf(text, what, 0, RDSubstituir()->matchCase());
    if (at < 0) {
        notFound(what, true);
        return;
    }
    m_position = int(at) + 1;
    CrlfPositions::select(*editor, text, at, what.size());
    QTextCursor cursor = editor->textCursor();
    cursor.insertText(RDSubstituir()->replaceText());
    editor->setTextCursor(cursor);
    focusEditor();
}

void FindReplace::notFound(const QString& what, bool fromTop) {
    // The next Find Next starts from the top again.
    m_position = 0;
    const QString quoted = QLatin1Char('"') + what + QLatin1Char('"');
    // fromTop distinguishes a word absent from the whole text from one with no further occurrence.
    const QString text = fromTop ? QStringLiteral("A palavra ") + quoted +
                                       QStringLiteral(" não foi encontrada no texto.")
                                 : QStringLiteral("Não existem mais ocorrências da palavra ") +
                                       quoted + QStringLiteral(" no texto.");
    dialogs().messageDlg(text, MsgType::Error, mbOK);
}

void FindReplace::focusEditor() {
    SqlEditor* editor = m_host.currentEditor();
    // The modeless dialog holds the activation, so the editor's window is activated before the
    // editor takes the focus.
    editor->window()->activateWindow();
    editor->setFocus();
}
