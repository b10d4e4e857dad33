// Teaches the running curses screen the keys its terminal entry leaves out:
// the keypad in application mode, the cursor block with modifiers, and the
// common sequences of the terminal families (see terminal_keys.h).
#pragma once

namespace host {

// Call once after newterm and keypad(stdscr, TRUE).
void bind_terminal_keys();

}  // namespace host
