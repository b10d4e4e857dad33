// Code page 437 as the display adapter's character generator draws it, in
// Unicode: the 256 glyphs of the text-mode font, control codes included.
#pragma once

#include <cstdint>

namespace host {

// The glyph of character byte `byte` (00h shows blank, as on a real screen).
char32_t cp437_to_unicode(uint8_t byte);

// The byte whose glyph is `code_point`, or -1 when the font has none.
int unicode_to_cp437(char32_t code_point);

}  // namespace host
