// How the PC's 25 text rows go onto a terminal of 24: one row is left out,
// chosen so that nothing the person reads or types into goes (a row of
// backdrop, else a row of frame only), and the seam is shown.
#pragma once

#include "host/screen_snapshot.h"

namespace host {

// The fewest terminal rows the view works with.
constexpr int kShortestTerminalRows = kScreenRows - 1;

// The row a 24-row terminal leaves out of `screen`, by preference: a row
// of one repeated cell like the row beside it, a row of one repeated cell,
// a row of frame and shading only (the lowest such row each time); when
// every row carries text, the bottom row, or the row above it when the
// cursor is there. Never row 0 (the seam is marked on the row above it)
// and never the row of a visible cursor.
int row_to_leave_out(const ScreenSnapshot& screen);

}  // namespace host
