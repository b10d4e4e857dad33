// Snapshots as JSON: {"rows": [25 texts of 80 characters], "attrs": [25 texts
// of 160 hexadecimal digits], "cursor": [row, column], "video_mode": N}.
#pragma once

#include <string>

#include "host/screen_snapshot.h"

namespace host {

// Rows are the code page 437 glyphs in UTF-8; attributes two upper-case
// hexadecimal digits per cell. Indented, one row per line, so snapshots
// diff well.
std::string snapshot_json(const ScreenSnapshot& screen);

// Row `row` of the screen as UTF-8 glyphs (what "rows" holds, unescaped).
std::string screen_row_text(const ScreenSnapshot& screen, int row);

}  // namespace host
