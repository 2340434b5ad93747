#pragma once

#include <QObject>
#include <QString>

class EditorHost;
class FindReplaceDialog;
class QWidget;

// Find and replace in the current editor through two modeless dialogs that
// share one search position.
class FindReplace : public QObject {
    Q_OBJECT
public:
    // The dialogs are made on first use, as children of dialogParent.
    FindReplace(EditorHost& host, QWidget* dialogParent, QObject* parent = nullptr);

    void btLocalizarClick();    // open the find dialog
    void btSubstituirClick();   // open the replace dialog
    void FDLocalizarFind();     // Find Next of the find dialog
    void RDSubstituirReplace(); // Replace and Replace All of the replace dialog
    void RDSubstituirFind();    // Find Next of the replace dialog

    // 0: the next search starts at the top; otherwise the 1-based position,
    // in the CR LF text, of the last occurrence found.
    int position() const { return m_position; }

    FindReplaceDialog* FDLocalizar();
    FindReplaceDialog* RDSubstituir();

private:
    void findNext(const QString& what, bool matchCase);
    void notFound(const QString& what, bool fromTop);
    void focusEditor();

    EditorHost& m_host;
    QWidget* m_dialogParent;
    FindReplaceDialog* m_find = nullptr;
    FindReplaceDialog* m_replace = nullptr;
    int m_position = 0;
};
