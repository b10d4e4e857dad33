#include "host/cp437_narrow.h"

namespace host {
namespace {

constexpr int kGlyphsPerGroup = 32;
constexpr uint8_t kFirstAsciiGlyph = 0x20;
constexpr uint8_t kHouseGlyph = 0x7F;
constexpr uint8_t kFirstHighGlyph = 0x80;
// B0h-DFh: shades, frames and blocks.
constexpr uint8_t kFirstFrameGlyph = 0xB0;
constexpr uint8_t kLastFrameGlyph = 0xDF;

// 00h-1Fh: faces, card suits, notes, triangles and arrows.
constexpr char kLowGlyphs[kGlyphsPerGroup + 1] = " oo****.#ooo+dd*><|!PS-|^v><L-^v";
// 80h-AFh: accented letters, currencies, punctuation.
constexpr char kLetterGlyphs[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--//!<>";
// B0h-DFh as line-drawing letters: a checker board, x vertical, q
// horizontal, l k m j the corners, t u the left and right tees, w v the
// top and bottom tees, n the cross, 0 the solid block.
constexpr char kFrameGlyphs[] =
    "aaaxuuukkuxkjjjk"
    "mvwtqnttmlvwtqnv"
    "vwwmmllnnjl00000";
// E0h-FFh: Greek letters and mathematical signs.
constexpr char kSignGlyphs[] =
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";

}  // namespace

NarrowGlyph cp437_narrow_glyph(uint8_t byte) {
    NarrowGlyph glyph;
    if (byte < kFirstAsciiGlyph) {
        glyph.code = kLowGlyphs[byte];
    } else if (byte < kHouseGlyph) {
        glyph.code = static_cast<char>(byte);
    } else if (byte == kHouseGlyph) {
        glyph.code = '^';
    } else if (byte < kFirstFrameGlyph) {
        glyph.code = kLetterGlyphs[byte - kFirstHighGlyph];
    } else if (byte <= kLastFrameGlyph) {
        glyph.line_drawing = true;
        glyph.code = kFrameGlyphs[byte - kFirstFrameGlyph];
    } else {
        glyph.code = kSignGlyphs[byte - kLastFrameGlyph - 1];
    }
    return glyph;
}

}  // namespace host
