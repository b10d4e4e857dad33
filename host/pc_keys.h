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

// The keys by name: the ones key scripts name (named_key gives them), the
// keypad's keys as the BIOS stores them with Num Lock off (character 00h,
// as every cursor key reads on a keyboard without the separate block), and
// Ctrl-Enter. The tests and the fuzz targets press these too, so there is
// one table of keys.
namespace keys {
constexpr sim::KeyStroke Enter{0x1C, 0x0D};
constexpr sim::KeyStroke Esc{0x01, 0x1B};
constexpr sim::KeyStroke Tab{0x0F, 0x09};
constexpr sim::KeyStroke ShiftTab{0x0F, 0x00};
constexpr sim::KeyStroke Space{0x39, ' '};
constexpr sim::KeyStroke Backspace{0x0E, 0x08};
constexpr sim::KeyStroke Delete{0x53, kEnhancedKeyMarker};
constexpr sim::KeyStroke Insert{0x52, kEnhancedKeyMarker};
constexpr sim::KeyStroke Home{0x47, kEnhancedKeyMarker};
constexpr sim::KeyStroke End{0x4F, kEnhancedKeyMarker};
constexpr sim::KeyStroke PgUp{0x49, kEnhancedKeyMarker};
constexpr sim::KeyStroke PgDn{0x51, kEnhancedKeyMarker};
constexpr sim::KeyStroke Up{0x48, kEnhancedKeyMarker};
constexpr sim::KeyStroke Down{0x50, kEnhancedKeyMarker};
constexpr sim::KeyStroke Left{0x4B, kEnhancedKeyMarker};
constexpr sim::KeyStroke Right{0x4D, kEnhancedKeyMarker};
// The keypad's Enter and '/': the enhanced BIOS marks them with scan code E0h.
constexpr sim::KeyStroke KeypadEnter{kEnhancedKeyMarker, 0x0D};
constexpr sim::KeyStroke KeypadSlash{kEnhancedKeyMarker, '/'};
// Ctrl with M gives carriage return on the M key's scan code.
constexpr sim::KeyStroke CtrlM{0x32, 0x0D};
// Ctrl with Enter gives line feed on the Enter key's scan code.
constexpr sim::KeyStroke CtrlEnter{0x1C, 0x0A};
constexpr sim::KeyStroke KeypadHome{Home.scan, 0x00};
constexpr sim::KeyStroke KeypadUp{Up.scan, 0x00};
constexpr sim::KeyStroke KeypadPgUp{PgUp.scan, 0x00};
constexpr sim::KeyStroke KeypadLeft{Left.scan, 0x00};
constexpr sim::KeyStroke KeypadRight{Right.scan, 0x00};
constexpr sim::KeyStroke KeypadEnd{End.scan, 0x00};
constexpr sim::KeyStroke KeypadDown{Down.scan, 0x00};
constexpr sim::KeyStroke KeypadPgDn{PgDn.scan, 0x00};
constexpr sim::KeyStroke KeypadIns{Insert.scan, 0x00};
constexpr sim::KeyStroke KeypadDel{Delete.scan, 0x00};
}  // namespace keys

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
