#pragma once

#include <QFont>

class QColor;
class QLabel;

// The texts of the splash and About windows: the design's sans serif at a
// pixel height, and the colour a link changes to under the mouse.
QFont designSansSerif(int pixelHeight = 11, bool underline = false);
void setTextColour(QLabel* label, const QColor& colour);
