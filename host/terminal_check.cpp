/*
 * Answers questions about the terminal from the environment and terminfo. Both lookups load an
 * entry with setupterm, read one capability and free the entry again, so neither leaves a current
 * terminal behind. entry_string loads nothing itself: it reads whichever entry is current, so one
 * must be set up before it is called.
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
    // With a status pointer setupterm returns an error; given null it would print its own message
    // and exit the program.
    if (setupterm(term.c_str(), STDOUT_FILENO, &status) != OK) {
        error = "TERM=" + term + ": " +
                (status == -1 ? "there is no terminfo database to look the terminal up in"
                              : "terminfo does not know this terminal type");
        error += kNoTerminalHint;
        return false;
    }
    // Must come before del_curterm, since tigetstr reads the current entry.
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

namespace {

constexpr int kBasicColours = 16;
const char* const kXtermEightColours = "xterm";
const char* const kXterm256Colours = "xterm-256color";
// Set by xterm and by terminals built on VTE (GNOME Terminal, xfce4-terminal,
// lxterminal, Terminator ...) for the programs they start.
const char* const kXtermVersion = "XTERM_VERSION";
const char* const kVteVersion = "VTE_VERSION";

// The colours of terminfo entry `term`, or -1 when there is no such entry.
int entry_colours(const char* term) {
    int status = 0;
    if (setupterm(term, STDOUT_FILENO, &status) != OK) return -1;
    const int colours = tigetnum("colors");
    del_curterm(cur_term);
    return colours;
}

}  // namespace

std::string terminal_type_to_drive() {
    const char* name = std::getenv("TERM");
    std::string term = name ? name : "";
    if (term != kXtermEightColours) return term;
    if (!std::getenv(kXtermVersion) && !std::getenv(kVteVersion)) return term;
    // Only an exact TERM=xterm gets this far. An entry with 8 colours goes on to the next test,
    // one with 16 or more is kept.
    if (entry_colours(term.c_str()) >= kBasicColours) return term;
    // A missing xterm-256color entry gives -1, which is below 16 too, so TERM then stays as it is.
    if (entry_colours(kXterm256Colours) < kBasicColours) return term;
    return kXterm256Colours;
}

void end_line_for_terminal(std::string& output, bool output_is_terminal) {
    if (output_is_terminal && !output.empty() && output.back() != '\n') output += '\n';
}

std::string entry_string(const std::string& name) {
    const char* value = tigetstr(name.c_str());
    // tigetstr gives (char*) -1 for a name that is no string capability.
    if (value == nullptr || reinterpret_cast<intptr_t>(value) == -1) return {};
    // Returned as a std::string copy, so the text stays valid after the entry is freed.
    return value;
}

}  // namespace host
