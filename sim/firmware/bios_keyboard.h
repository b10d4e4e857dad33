// The keyboard BIOS's side of typing: a key put into the keyboard ring in
// the BIOS data area as the machine's kind of keyboard BIOS stores it, as
// the keyboard interrupt would after a key press. The host's key feeders
// and the tests type through here; INT 16h (services.h) reads the ring.
#pragma once

#include "sim/key_stroke.h"
#include "sim/machine.h"

namespace sim {

// Puts `key` into the ring; false when the ring is full. On a standard
// keyboard a key it does not have (F11, F12) is accepted and stores
// nothing.
bool type_key(Machine& machine, KeyStroke key);
bool keyboard_buffer_empty(const Machine& machine);
// The 101/102-key keyboard and its BIOS, rather than the 84-key one.
bool enhanced_keyboard(const Machine& machine);

}  // namespace sim
