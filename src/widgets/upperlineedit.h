#pragma once

#include <QLineEdit>

// A line edit whose letters are forced to upper case as the user types,
// accented letters included.
class UpperLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit UpperLineEdit(QWidget* parent = nullptr);
};
