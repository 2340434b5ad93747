#pragma once

#include <QLineEdit>

// A line edit whose letters are forced to upper case, accented letters
// included, whether the user types them or the program sets them.
class UpperLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit UpperLineEdit(QWidget* parent = nullptr);
};
