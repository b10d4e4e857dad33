// Text the terminal view writes other than cells: code page 437 on a
// terminal that is not UTF-8, the size message wrapped to the terminal's
// width, and the utility's closing line on a terminal.
#include <gtest/gtest.h>

#include "host/cp437_narrow.h"
#include "host/terminal_check.h"
#include "host/text_wrap.h"

namespace host {
namespace {

TEST(TerminalText, CodePage437WithoutUtf8) {
    struct Case {
        uint8_t byte;
        bool line_drawing;
        char code;
    };
    const Case cases[] = {
        {0xDA, true, 'l'},  {0xC9, true, 'l'},  // single and double corners alike
        {0xCD, true, 'q'},  {0xBA, true, 'x'},  {0xC7, true, 't'},  {0xB6, true, 'u'},
        {0xB0, true, 'a'},  {0xB1, true, 'a'},  {0xB2, true, 'a'},  {0xDB, true, '0'},
        {0xCE, true, 'n'},  {0x41, false, 'A'}, {0x7E, false, '~'}, {0x00, false, ' '},
        {0x10, false, '>'}, {0x1F, false, 'v'}, {0x18, false, '^'}, {0x82, false, 'e'},
        {0x9A, false, 'U'}, {0xE1, false, 'B'}, {0xF8, false, 'o'}, {0xFF, false, ' '},
        {0x7F, false, '^'},
    };
    for (const Case& c : cases) {
        const NarrowGlyph glyph = cp437_narrow_glyph(c.byte);
        EXPECT_EQ(glyph.line_drawing, c.line_drawing) << int{c.byte};
        EXPECT_EQ(glyph.code, c.code) << int{c.byte};
    }
    // Every glyph is a printable ASCII character.
    for (int byte = 0; byte < 256; ++byte) {
        const char code = cp437_narrow_glyph(static_cast<uint8_t>(byte)).code;
        EXPECT_TRUE(code >= 0x20 && code <= 0x7E) << byte;
    }
}

TEST(TerminalText, WrapsAtSpacesAndCutsLongWords) {
    const std::string text = "until then no key reaches the utility (Ctrl-C ends).";
    EXPECT_EQ(wrap_words(text, 80), std::vector<std::string>{text});
    EXPECT_EQ(
        wrap_words(text, 20),
        (std::vector<std::string>{"until then no key", "reaches the utility", "(Ctrl-C ends)."}));
    EXPECT_EQ(wrap_words("abcdefgh ij", 3), (std::vector<std::string>{"abc", "def", "gh", "ij"}));
    EXPECT_TRUE(wrap_words(text, 0).empty());
}

TEST(TerminalText, TheClosingLineIsEndedOnATerminalOnly) {
    std::string output = "Finished\n ";
    end_line_for_terminal(output, false);
    EXPECT_EQ(output, "Finished\n ");
    end_line_for_terminal(output, true);
    EXPECT_EQ(output, "Finished\n \n");
    end_line_for_terminal(output, true);
    EXPECT_EQ(output, "Finished\n \n");
    std::string empty;
    end_line_for_terminal(empty, true);
    EXPECT_EQ(empty, "");
}

}  // namespace
}  // namespace host
