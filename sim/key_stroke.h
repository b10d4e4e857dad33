// A key as the BIOS keyboard buffer holds it.
#pragma once

#include <cstdint>

namespace sim {

// One key as the BIOS keyboard buffer of an enhanced (101/102-key) keyboard
// stores it: scan code in the high byte, character in the low byte (Home is
// 47E0h, keypad Enter E00Dh). The keyboard model turns it into what a
// standard keyboard would have stored when the machine has no enhanced one.
struct KeyStroke {
    uint8_t scan = 0;
    uint8_t character = 0;
};

}  // namespace sim
