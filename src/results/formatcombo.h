#pragma once

#include <QString>

class QComboBox;

// The export format selector cmbTableType: a sorted drop-down list whose
// items show a display text and yield a value ("DBase" yields "ttDBase");
// Delete or Backspace clears it, and then it yields no value.
namespace FormatCombo {

void setUp(QComboBox& combo);
// The value of the chosen item; empty when the combo was cleared.
QString value(const QComboBox& combo);

} // namespace FormatCombo
