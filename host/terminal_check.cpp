#include "host/terminal_check.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace host {
namespace {

// tigetstr's answer for a name the entry has as no string.
const char* const kNotAString = reinterpret_cast<const char*>(-1);

}  // namespace

const char* const kNoTerminalHint = " (use --keys SCRIPT to run without one)";

bool terminal_usable(std::string& error) {
    const char* name = std::getenv("TERM");
    const std::string term = name ? name : "";
    if (term.empty()) {
        error = "the terminal view needs TERM to name the terminal" + std::string(kNoTerminalHint);
        return false;
    }
    int status = 0;
    if (setupterm(term.c_str(), STDOUT_FILENO, &status) != OK) {
        error = "TERM=" + term + ": " +
                (status == -1 ? "there is no terminfo database to look the terminal up in"
                              : "terminfo does not know this terminal type");
        error += kNoTerminalHint;
        return false;
    }
    const char* move_cursor = tigetstr("cup");
    const bool addressable =
        move_cursor != nullptr && move_cursor != kNotAString && *move_cursor != '\0';
    del_curterm(cur_term);
    if (!addressable) {
        error = "TERM=" + term +
                ": this terminal cannot move its cursor, which the terminal view needs" +
                kNoTerminalHint;
        return false;
    }
    return true;
}

}  // namespace host
