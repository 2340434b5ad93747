#pragma once

#include <QStringView>

// The program sees an editor's text with CR LF line ends (two characters);
// the editor's document counts a line break once. The one place that
// converts positions between the two.
namespace TextPositions {

// The editor position of a 0-based index into crlfText.
qsizetype toEditor(QStringView crlfText, qsizetype index);

// The index into crlfText of an editor position.
qsizetype toCrlf(QStringView crlfText, qsizetype editorPosition);

} // namespace TextPositions
