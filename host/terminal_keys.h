// Terminal keys to PC keys: what ncurses' get_wch returns for a key press,
// turned into the (scan code, character) pair the enhanced keyboard BIOS
// stores for the same key.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/machine.h"

namespace host {

// One result of get_wch: a function key code (KEY_CODE_YES) or a character.
struct TerminalInput {
    bool function_key = false;
    int code = 0;
};

enum class TerminalKeyAction : uint8_t {
    Key,        // type `key`
    Escape,     // Esc, or the start of a sequence ncurses did not know
    Interrupt,  // Ctrl-C: end the run
    Quit,       // Ctrl-\: end the run as SIGQUIT does
    Suspend,    // Ctrl-Z: stop until the shell continues the program
    Mouse,      // the start of a mouse report, whose rest is dropped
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

// Reads what follows an Esc that ncurses matched to no key. `next(wait)`
// gives the next input, waiting for it when `wait` (a sequence's bytes come
// together, so the wait is the escape delay), nullopt when none came.
// A control sequence (Esc [ ... final byte, however long) or a keypad
// sequence (Esc O x) is taken whole and comes to nothing, and so is a
// mouse report ncurses did not know the prefix of; Esc and one character is Alt with
// it; Esc alone is Esc, and so is Esc followed by Esc or by a key ncurses
// knew, which is then `left_over`: input read that belongs to the next key.
struct EscapeResult {
    MappedKey key;
    std::optional<TerminalInput> left_over;
};
EscapeResult read_after_escape(const std::function<std::optional<TerminalInput>(bool wait)>& next);

// Reads and drops the rest of a mouse report whose prefix ncurses matched
// (KEY_MOUSE): an SGR report's parameters and final M or m (`sgr`), or the
// three bytes of a classic X10 report.
void drop_mouse_report(const std::function<std::optional<TerminalInput>(bool wait)>& next,
                       bool sgr);

// Key codes the view binds itself with define_key, from this code on: well
// above KEY_MAX (0777) and the codes ncurses gives the terminal entry's
// extended key names just above it.
constexpr int kFirstOwnKeyCode = 0x4000;

// A key sequence the view binds with define_key to `code`: the sequence
// itself, or the terminfo extended key name (tigetstr) that holds it, or
// both (the name first, the sequence where the entry has no such name).
struct KeyBinding {
    std::string sequence;
    std::string capability;
    int code = 0;
};

// The keypad in application mode (Esc O M, Esc O j to Esc O y): these
// replace what the terminal entry binds to the same sequences, since some
// entries (vt100) give them to function keys the keypad does not have.
const std::vector<KeyBinding>& keypad_bindings();
// The cursor block with Shift, Alt and Ctrl, by the extended key names
// (kUP5 ...) and, where the entry has no name, the xterm form that tmux and
// most terminals send.
const std::vector<KeyBinding>& modified_cursor_bindings();
// The sequences of the xterm, VT220 and Linux console families for the
// keys every PC keyboard has, to the standard key codes; bound only where
// the terminal entry leaves the sequence free, for a terminal that sends
// more than its entry tells (tmux under TERM=vt100 or linux).
const std::vector<KeyBinding>& common_sequence_bindings();

}  // namespace host
