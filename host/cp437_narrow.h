// Code page 437 on a terminal whose character set is not UTF-8: frames and
// shades from the terminal's line-drawing set (the VT100 graphics that
// ncurses offers as ACS_*), every other glyph as its nearest ASCII.
#pragma once

#include <cstdint>

namespace host {

struct NarrowGlyph {
    // `code` is a letter of the VT100 line-drawing set (q = horizontal
    // line, l = upper left corner, a = checker board ...), to be drawn
    // with NCURSES_ACS(code); otherwise it is a printable ASCII character.
    bool line_drawing = false;
    char code = ' ';
};

// That set has single lines only: double and mixed frames show as the
// single ones of the same shape; the three shades as its checker board.
NarrowGlyph cp437_narrow_glyph(uint8_t byte);

}  // namespace host
