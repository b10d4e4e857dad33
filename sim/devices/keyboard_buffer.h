// The BIOS keyboard ring in the BIOS data area (head 1Ah, tail 1Ch, slots
// between the offsets at 80h and 82h, normally 1Eh-3Dh: 16 words, of which
// 15 can hold keys because a full ring would look empty), and what the
// two generations of keyboard BIOS make of a key.
#pragma once

#include <cstdint>

namespace sim {

// Key words: scan code in the high byte, character in the low byte.
constexpr uint8_t kExtendedPrefix = 0xE0;    // scan E0h: keypad Enter and '/'
constexpr uint8_t kCursorBlockChar = 0xE0;   // character of the separate cursor keys
constexpr uint8_t kEnhancedOnlyChar = 0xF0;  // character of Alt keys the old BIOS lacks
constexpr uint8_t kLastStandardScan = 0x84;  // Ctrl-PgUp, the highest 84-key code
constexpr uint8_t kScanF11 = 0x57;
constexpr uint8_t kScanF12 = 0x58;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanSlash = 0x35;
constexpr uint8_t kCharEnter = 0x0D;
constexpr uint8_t kCharCtrlEnter = 0x0A;
constexpr uint8_t kCharSlash = 0x2F;

// `memory` is the machine's 1 MB.
bool keyboard_ring_empty(const uint8_t* memory);
bool keyboard_ring_put(uint8_t* memory, uint16_t key);
// The key at the head without removing it; false when the ring is empty.
bool keyboard_ring_peek(const uint8_t* memory, uint16_t& key);
void keyboard_ring_drop(uint8_t* memory);
void keyboard_ring_clear(uint8_t* memory);

// What an 84-key (standard) BIOS holds for a key an enhanced BIOS stores as
// `enhanced`: the cursor block loses its E0h character, keypad Enter and '/'
// get their main-keyboard scan codes, and keys the old keyboard lacks
// (F11, F12, scan codes above 84h, F0h Alt keys) have no standard form:
// the result is false.
bool standard_key_form(uint16_t enhanced, uint16_t& standard);

}  // namespace sim
