/*
 * Loads TERM's terminfo entry, tests one capability and frees the entry again, while the lookup
 * helper reads whichever entry is current and so needs one loaded first.
 */
#include "host/terminal_check.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace host {

const char* const kNoTerminalHint = " (use --keys SCRIPT to run without one)";

bool terminal_usable(std::string& error) {
    const char* name = std::getenv("TERM");
    const std::string term = name ? name : "";
    if (term.empty()) {
        error = "the terminal view needs TERM to name the terminal" + std::string(kNoTerminalHint);
        return false;
    }
    int status = 0;
    // With a status pointer, setupterm returns an error; with a null one it would print a message
    // and exit the program.
    if (setupterm(term.c_str(), STDOUT_FILENO, &status) != OK) {
        error = "TERM=" + term + ": " +
                (status == -1 ? "there is no terminfo database to look the terminal up in"
                              : "terminfo does not know this terminal type");
        error += kNoTerminalHint;
        return false;
    }
    // Must come before del_curterm, which frees the entry that the lookup reads.
    const bool addressable = !entry_string("cup").empty();
    del_curterm(cur_term);
    if (!addressable) {
        error = "TERM=" + term +
                ": this terminal cannot move its cursor, which the terminal view needs" +
                kNoTerminalHint;
        return false;
    }
    return true;
}

std::string entry_string(const std::string& name) {
    const char* value = tigetstr(name.c_str());
    // tigetstr gives (char*) -1 for a name that is no string capability.
    if (value == nullptr || reinterpret_cast<intptr_t>(value) == -1) return {};
    // Converted to std::string, the value is a copy that outlives the terminal entry.
    return value;
}

}  // namespace host
