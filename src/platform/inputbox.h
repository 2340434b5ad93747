#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The modal input box: caption, word-wrapped prompt, one field of at most 255
// characters filled with the default and selected, "OK" (default button) and
// "Cancelar" (Esc).
class InputBox : public QDialog {
    Q_OBJECT
public:
    InputBox(const QString& caption, const QString& prompt, const QString& defaultValue,
             QWidget* parent = nullptr);
    QString value() const;
    QLineEdit* edit() const { return m_edit; }

private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
};
