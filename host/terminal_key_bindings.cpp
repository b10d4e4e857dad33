#include "host/terminal_key_bindings.h"

#include <curses.h>

#include "host/terminal_check.h"
#include "host/terminal_keys.h"

namespace host {
namespace {

static_assert(kFirstOwnKeyCode > KEY_MAX + 1024,
              "own key codes must stay clear of the codes of extended key names");

// A sequence the view may bind: key_defined gives 0 when no key has it and
// it starts none, and a code above KEY_MAX when ncurses bound it to an
// extended key name of the entry that the view has no use for (the Linux
// console's entry names Esc [ Z kcbt2, a second Back-Tab).
bool sequence_free(const std::string& sequence) {
    const int code = key_defined(sequence.c_str());
    return code == 0 || (code > KEY_MAX && code < kFirstOwnKeyCode);
}

}  // namespace

void bind_terminal_keys() {
    // The keypad's sequences are the keypad's, whatever the entry says.
    for (const KeyBinding& binding : keypad_bindings()) {
        define_key(binding.sequence.c_str(), binding.code);
    }
    for (const KeyBinding& binding : modified_cursor_bindings()) {
        // The entry's extended name first; ncurses has bound it to a code of
        // its own, which define_key replaces by ours.
        const std::string named = entry_string(binding.capability);
        if (!named.empty()) define_key(named.c_str(), binding.code);
        if (sequence_free(binding.sequence)) define_key(binding.sequence.c_str(), binding.code);
    }
    for (const KeyBinding& binding : common_sequence_bindings()) {
        if (sequence_free(binding.sequence)) define_key(binding.sequence.c_str(), binding.code);
    }
}

}  // namespace host
