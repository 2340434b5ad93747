#pragma once

class TFMain;

// The main window as the user left it: its size and place, maximised or not,
// and the height of the editors above the splitter. The first start, and a
// place that is on none of today's screens, keep the design: 639 × 447,
// centred.
namespace WindowPlacement {

// Shows the window for the first time, where it was left or at the design's
// place, and remembers it when it closes for good.
void show(TFMain& window);
void save(const TFMain& window);

} // namespace WindowPlacement
