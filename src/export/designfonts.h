#pragma once

#include <QFont>

// The fonts the windows were designed with, shared by the program and the
// headless exporter so both lay out the same column widths.

// Metric twins of the design fonts on systems that lack them.
void installFontTwins();
// The main window's font, which its grid and the grid's header inherit.
QFont mainWindowFont();
