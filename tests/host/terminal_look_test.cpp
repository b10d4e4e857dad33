// How text attributes look on a terminal: the display's BGR colour numbers
// turned into the terminal's RGB ones, bright foregrounds as colours 8-15
// (or bold with 8 colours), blink, and the monochrome attributes.
#include <gtest/gtest.h>

#include "host/terminal_view.h"

namespace host {
namespace {

TEST(TerminalLook, ColourNumbersSwapBlueAndRed) {
    const short expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(terminal_colour(colour), expected[colour]) << colour;
    }
}

TEST(TerminalLook, SixteenAndEightColourTerminals) {
    // 13h: cyan on blue, the menu backdrop.
    const TerminalCellLook backdrop = terminal_look(0x13, false, 256);
    EXPECT_EQ(backdrop.foreground, 6);
    EXPECT_EQ(backdrop.background, 4);
    EXPECT_FALSE(backdrop.bold);
    // 9Eh: blinking yellow on blue.
    const TerminalCellLook bright = terminal_look(0x9E, false, 16);
    EXPECT_EQ(bright.foreground, 11);
    EXPECT_EQ(bright.background, 4);
    EXPECT_TRUE(bright.blink);
    const TerminalCellLook eight = terminal_look(0x9E, false, 8);
    EXPECT_EQ(eight.foreground, 3);
    EXPECT_TRUE(eight.bold);
    EXPECT_TRUE(eight.blink);
}

TEST(TerminalLook, MonochromeAttributes) {
    EXPECT_EQ(monochrome_as_colour(0x07), 0x07);
    EXPECT_EQ(monochrome_as_colour(0x0F), 0x0F);
    EXPECT_EQ(monochrome_as_colour(0x70), 0x70);
    EXPECT_EQ(monochrome_as_colour(0x00), 0x00);
    EXPECT_EQ(monochrome_as_colour(0x1F), 0x0F);  // colours mean nothing on it
    EXPECT_EQ(monochrome_as_colour(0x87), 0x87);
    EXPECT_TRUE(terminal_look(0x01, true, 256).underline);
    EXPECT_FALSE(terminal_look(0x07, true, 256).underline);
    EXPECT_FALSE(terminal_look(0x01, false, 256).underline);
}

TEST(TerminalLook, ThePcsOwnColoursOnTerminalsWithMoreThanSixteen) {
    struct Case {
        int pc_colour;
        int indexed;  // xterm's 256: cube 16 + 36r + 6g + b, greys from 232
        int direct;
    };
    const Case cases[] = {
        {0x0, 16, 0x010101},   // black: not the theme's colour 0
        {0x1, 19, 0x0000AA},   // blue: AAh is nearest cube level AFh
        {0x3, 37, 0x00AAAA},   // cyan
        {0x6, 130, 0xAA5500},  // brown: 55h is nearest 5Fh
        {0x7, 248, 0xAAAAAA},  // light grey: the grey ramp's A8h
        {0x8, 240, 0x555555},  // dark grey: 58h
        {0xE, 227, 0xFFFF55},  // yellow
        {0xF, 231, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(palette_colour(c.pc_colour, TerminalPalette::Indexed256), c.indexed)
            << c.pc_colour;
        EXPECT_EQ(palette_colour(c.pc_colour, TerminalPalette::Direct), c.direct) << c.pc_colour;
        EXPECT_EQ(palette_colour(c.pc_colour, TerminalPalette::Basic),
                  terminal_colour(c.pc_colour));
    }
}

}  // namespace
}  // namespace host
