// Whether the terminal named by TERM can carry the terminal view, looked up
// in terminfo before curses takes the terminal over: a terminal the view
// cannot drive gets one line instead of a blank screen.
#pragma once

#include <string>

namespace host {

// What to add to every message that refuses the terminal view.
extern const char* const kNoTerminalHint;

// True when terminfo knows the terminal and it can move its cursor; false
// with `error` naming the reason (TERM unset or unknown, no terminfo
// database, a terminal without cursor addressing such as TERM=dumb).
bool terminal_usable(std::string& error);

// String capability `name` of the current terminal entry (tigetstr), empty
// when the entry has none.
std::string entry_string(const std::string& name);

}  // namespace host
