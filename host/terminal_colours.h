// The PC's 16 text colours as colour numbers of a terminal: its own basic
// 16, which the terminal's theme paints as it likes, or the entries of the
// 256-colour palette nearest the PC's values, or those values themselves
// on a terminal with direct colour.
#pragma once

#include <cstdint>

namespace host {

enum class TerminalPalette : uint8_t {
    Basic,       // colours 0-15, whatever the theme makes them
    Indexed256,  // xterm's 256 colours: the fixed cube and grey ramp
    Direct,      // 24-bit colour numbers 0xRRGGBB
};

// The display's BGR colour number (1 = blue, 4 = red) in the terminal's
// RGB numbering (1 = red, 4 = blue); bit 3 (bright) is kept.
short terminal_colour(int pc_colour);

// The entry of xterm's 256 colours (16-255, which themes leave alone)
// closest to `rgb` (0xRRGGBB).
int nearest_indexed_colour(uint32_t rgb);

// The terminal colour number for PC colour `pc_colour` (0-15).
int palette_colour(int pc_colour, TerminalPalette palette);

}  // namespace host
