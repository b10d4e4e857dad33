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

// The terminal type the view drives: TERM, except that an 8-colour xterm
// entry (TERM=xterm) in a terminal that says it is xterm or VTE
// (XTERM_VERSION, VTE_VERSION), both of which show 256 colours, is driven
// as xterm-256color when terminfo has that entry: 8 colours would make
// the bright ones bold, which VTE does not brighten.
std::string terminal_type_to_drive();

// The utility's closing line ends with a space and no line end, as on DOS;
// on a terminal the shell's prompt would start one column in, so there
// the line is ended. Output that is no terminal's stays as it was.
void end_line_for_terminal(std::string& output, bool output_is_terminal);

// String capability `name` of the current terminal entry (tigetstr), empty
// when the entry has none.
std::string entry_string(const std::string& name);

}  // namespace host
