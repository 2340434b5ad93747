#pragma once

#include "platform/textfileform.h"

#include <QPlainTextEdit>

// The multi-line SQL editor of one tab. Its text is seen by the rest of the
// program with CR LF line ends; Tag holds the save state of the save indicator.
class SqlEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SqlEditor(QWidget* parent = nullptr);

    QString text() const;              // lines joined by CR LF
    void setText(const QString& text); // CR LF, lone CR or lone LF all end a line

    bool isModified() const;
    void setModified(bool modified);

    // Puts the cursor on a failure's place (an editor position) and marks
    // the character there until the next edit.
    void markError(int position);
    bool hasErrorMark() const { return !extraSelections().isEmpty(); }

    int Tag = 0;
    // The form its file was read in, kept when it is written back.
    TextFileForm fileForm;

    // The completion's popup: while it shows, the keys that choose from it
    // (Enter, Tab, Esc) are its own.
    void setCompletionPopup(QWidget* popup) { m_completionPopup = popup; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_markRevision = -1;
    QWidget* m_completionPopup = nullptr;
};
