// The keys of a PC keyboard as the enhanced BIOS stores them in its keyboard
// buffer (scan code, character): the US layout of the printable characters,
// the named keys of key scripts, and the function keys with their shifts.
#pragma once

#include <optional>
#include <string>

#include "sim/machine.h"

namespace host {

// Separate cursor block keys carry this character byte in the enhanced
// buffer; the keypad's Enter and '/' carry it as their scan code.
constexpr uint8_t kEnhancedKeyMarker = 0xE0;

// The scan codes of the function keys F1-F10 (3Bh-44h) and of F11/F12 as
// the enhanced BIOS translates them (85h, 86h).
uint8_t function_key_scan(int number);  // number 1-12

// How function key `number` (1-12) is stored with no shift, Shift, Ctrl or
// Alt held (character 00h each time).
enum class KeyShift { None, Shift, Ctrl, Alt };
sim::KeyStroke function_key(int number, KeyShift shift = KeyShift::None);

// The keystroke that types printable ASCII character `c` (20h-7Eh) on a US
// keyboard, Shift included; nullopt for anything else.
std::optional<sim::KeyStroke> key_for_character(char c);

// Ctrl with letter `letter` (a-z): the letter's scan code, character 01h-1Ah.
std::optional<sim::KeyStroke> ctrl_key(char letter);
// Alt with a letter or digit: its scan code, character 00h.
std::optional<sim::KeyStroke> alt_key(char c);

// The named keys of key scripts ("Enter", "PgUp", "F7", "KpEnter", "Ctrl-M"),
// matched without regard to case; nullopt for an unknown name.
std::optional<sim::KeyStroke> named_key(const std::string& name);

// The names named_key knows, in the order a usage message lists them.
const char* named_key_list();

}  // namespace host
