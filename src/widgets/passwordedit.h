#pragma once

#include <QLineEdit>

// The password field: every character shown as "*", and entering it never
// selects its text.
class PasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PasswordEdit(QWidget* parent = nullptr);

signals:
    void entered();

protected:
    void focusInEvent(QFocusEvent* event) override;
};
