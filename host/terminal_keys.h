// Terminal keys to PC keys: what ncurses' get_wch returns for a key press,
// turned into the (scan code, character) pair the enhanced keyboard BIOS
// stores for the same key.
#pragma once

#include <cstdint>

#include "sim/machine.h"

namespace host {

// One result of get_wch: a function key code (KEY_CODE_YES) or a character.
struct TerminalInput {
    bool function_key = false;
    int code = 0;
};

enum class TerminalKeyAction : uint8_t {
    Key,        // type `key`
    Escape,     // Esc, unless the next input follows at once (Alt+key)
    Interrupt,  // Ctrl-C: end the run
    Resize,     // the terminal changed size: redraw
    Ignore,     // nothing the PC keyboard has
};

struct MappedKey {
    TerminalKeyAction action = TerminalKeyAction::Ignore;
    sim::KeyStroke key{};
};

MappedKey map_terminal_key(TerminalInput input);

// Esc followed at once by `next` is the terminal's way of sending Alt with
// that key; Ignore when `next` is no key Alt makes anything of.
MappedKey map_alt_key(TerminalInput next);

}  // namespace host
