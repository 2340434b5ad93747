#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The modeless find dialog, or with withReplace the replace dialog: a search
// field, the match-case choice and Find Next, plus the replacement field,
// Replace and Replace All. It only reports the presses; the search is done by
// whoever listens. Closing hides it, so its fields keep their contents.
class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    FindReplaceDialog(bool withReplace, QWidget* parent = nullptr);

    QString findText() const;
    QString replaceText() const;
    bool matchCase() const;

    // Shows the dialog, or brings it to the front when already shown.
    void present();

signals:
    void findNextClicked();
    void replaceClicked();
    void replaceAllClicked();

private:
    void updateButtons();

    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QPushButton* m_findNext = nullptr;
    QPushButton* m_replaceOne = nullptr;
    QPushButton* m_replaceAll = nullptr;
};
