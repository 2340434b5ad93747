#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The modal input box (InputBoxA): a fixed-size dialog centred on the screen,
// titled with the caption; the prompt as a word-wrapped label; one field of
// one line and at most 255 characters holding the default, all of it
// selected; "OK" (the default button, Enter) and "Cancelar" (Esc).
class InputBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxLength = 255;

    InputBox(const QString& caption, const QString& prompt, const QString& defaultValue,
             QWidget* parent = nullptr);

    // The answer: the field's text after OK, the empty text after any other
    // way of closing.
    QString answer() const;
    QString value() const;

    QLabel* promptLabel() const { return m_prompt; }
    QLineEdit* edit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
