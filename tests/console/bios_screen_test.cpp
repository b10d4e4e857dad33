// Clearing the screen and the cursor, through the video BIOS.
#include "console_fixture.h"

namespace console_test {
namespace {

TEST_F(ConsoleTest, ClearScreenBlanksAllRowsInTheAttributeOfTheTableInForce) {
    struct Case {
        uint8_t black_and_white;
        ColourIndex colour;
        uint8_t attribute;
    };
    const Case cases[] = {{0, 12, 0x13}, {1, 12, 0x07}, {0, 17, 0x07}};
    for (const Case& c : cases) {
        // Refilled for every case: the second and third expect the same 07h, so cells left from
        // the second would pass a third clear that did nothing. The pattern's letters are never
        // blanks.
        fill_with_pattern();
        black_and_white = c.black_and_white;
        clear_screen(c.colour);
        for (uint8_t row = 0; row < 25; ++row) {
            for (uint8_t column = 0; column < 80; ++column) {
                ASSERT_EQ(cell(row, column).character, ' ') << row << "," << column;
                ASSERT_EQ(cell(row, column).attribute, c.attribute) << row << "," << column;
            }
        }
    }
}

TEST_F(ConsoleTest, CursorIsSetAndReadThroughTheBios) {
    set_cursor(18, 39);
    // Row 18 is 12h and column 39 is 27h. This check reads the BIOS data area directly, the next
    // one asks get_cursor.
    EXPECT_EQ(bios_cursor(0), 0x1227);
    EXPECT_EQ(get_cursor(), 0x1227);
    set_cursor(0, 0);
    EXPECT_EQ(get_cursor(), 0x0000);
}

}  // namespace
}  // namespace console_test
