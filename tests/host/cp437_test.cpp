// The code page 437 glyph table: control codes show as their glyphs, the
// table is one-to-one so typed glyphs find their byte again.
#include "host/cp437.h"
#include "host/utf8.h"

#include <gtest/gtest.h>

#include <set>

namespace host {
namespace {

TEST(Cp437, GlyphsOfTheControlRangeAndTheEnds) {
    EXPECT_EQ(cp437_to_unicode(0x00), U' ');
    EXPECT_EQ(cp437_to_unicode(0x01), U'\u263A');
    EXPECT_EQ(cp437_to_unicode(0x18), U'\u2191');  // the menu's up arrow
    EXPECT_EQ(cp437_to_unicode(0x1A), U'\u2192');
    EXPECT_EQ(cp437_to_unicode(0x1B), U'\u2190');
    EXPECT_EQ(cp437_to_unicode(0x1F), U'\u25BC');
    EXPECT_EQ(cp437_to_unicode(0x7F), U'\u2302');
    EXPECT_EQ(cp437_to_unicode(0xB1), U'\u2592');  // the backdrop's shade
    EXPECT_EQ(cp437_to_unicode(0xC9), U'\u2554');
    EXPECT_EQ(cp437_to_unicode(0xE0), U'\u03B1');
    EXPECT_EQ(cp437_to_unicode(0xFF), U'\u00A0');
}

TEST(Cp437, EveryByteFromOneOnHasItsOwnGlyph) {
    std::set<char32_t> seen;
    for (int byte = 1; byte < 256; ++byte) {
        const char32_t glyph = cp437_to_unicode(static_cast<uint8_t>(byte));
        EXPECT_TRUE(seen.insert(glyph).second) << byte;
        EXPECT_EQ(unicode_to_cp437(glyph), byte);
    }
    EXPECT_EQ(unicode_to_cp437(U'\u20AC'), -1);
}

TEST(Cp437, Utf8Encoding) {
    std::string text;
    append_utf8(text, U'A');
    append_utf8(text, U'\u00E9');
    append_utf8(text, U'\u2592');
    append_utf8(text, U'\U0001F600');
    EXPECT_EQ(text, "A\xC3\xA9\xE2\x96\x92\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace host
