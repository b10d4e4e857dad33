// The draw-script interpreter, code by code.
#include "console_fixture.h"

namespace console_test {
namespace {

// Runs short scripts over a screen already filled with a pattern, then checks both the cells a
// script should write and those it should leave alone. In these scripts 02h sets the colour, 00h
// repeats a character, 05h skips cells, 03h and 01h end a line, and 04h shadows and stops. FFh
// ends the script only straight after a line end. The pattern is copied before a test's script
// runs, and the checks for untouched cells compare against that copy.
class DrawScriptTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        fill_with_pattern();
        pattern_ = screen();
    }
    // The pattern's cell, as it was before the script ran.
    Cell untouched(uint8_t row, uint8_t column) {
        // A cell is two bytes, character then attribute, in rows of 80: row 6, column 10 starts at
        // (6 * 80 + 10) * 2 = 980.
        const size_t at = (row * 80 + column) * 2;
        return Cell{pattern_[at], pattern_[at + 1]};
    }
    void expect_untouched(uint8_t row, uint8_t column) {
        EXPECT_EQ(cell(row, column).character, untouched(row, column).character)
            << row << "," << column;
        EXPECT_EQ(cell(row, column).attribute, untouched(row, column).attribute)
            << row << "," << column;
    }
    std::vector<uint8_t> pattern_;
};

TEST_F(DrawScriptTest, FFhInsideALineIsACharacter) {
    const uint8_t script[] = {0x02, 1, 'A', 0xFF, 'B', 0x03, 0xFF};
    run_draw_script(script, 4, 10);
    EXPECT_EQ(cell(4, 10).character, 'A');
    EXPECT_EQ(cell(4, 11).character, 0xFF);
    EXPECT_EQ(cell(4, 11).attribute, 0x71);
    EXPECT_EQ(cell(4, 12).character, 'B');
    expect_untouched(4, 13);
    expect_untouched(5, 10);
}

TEST_F(DrawScriptTest, FFhAtTheStartOfALaterLineIsACharacterWhenNoLineEndPrecedesIt) {
    // 05h 0 moves nowhere, so FFh follows it, not a line end: a character.
    const uint8_t script[] = {0x02, 1, 'A', 0x03, 0x05, 0, 0xFF, 0x03, 0xFF};
    run_draw_script(script, 4, 10);
    EXPECT_EQ(cell(5, 10).character, 0xFF);
    expect_untouched(6, 10);
}

TEST_F(DrawScriptTest, ShadowAndStopEndsTheScriptWhateverFollows) {
    // 04h 3 shadows columns 13 to 15. A script that ran on past it would draw 'Y' on row 7.
    const uint8_t script[] = {0x02, 1, 'A', 0x04, 3, 'Z', 'Z', 0x03, 'Y', 0x03, 0xFF};
    run_draw_script(script, 6, 10);
    EXPECT_EQ(cell(6, 10).character, 'A');
    // Current cell is column 11; the shadow starts two columns right of it.
    expect_untouched(6, 11);
    expect_untouched(6, 12);
    for (uint8_t column = 13; column < 16; ++column) {
        EXPECT_EQ(cell(6, column).attribute, kShadowAttribute);
        EXPECT_EQ(cell(6, column).character, untouched(6, column).character);
    }
    expect_untouched(6, 16);
    expect_untouched(7, 10);
}

TEST_F(DrawScriptTest, ShadowLineEndShadowsTwoCellsAndMayEndTheScript) {
    // Unlike 04h, 01h leaves no gap: it shadows columns 11 and 12, right at the current cell, then
    // moves to row 7, where FFh ends the script before 'Q'.
    const uint8_t script[] = {0x02, 1, 'A', 0x01, 0xFF, 'Q'};
    run_draw_script(script, 6, 10);
    EXPECT_EQ(cell(6, 11).attribute, kShadowAttribute);
    EXPECT_EQ(cell(6, 12).attribute, kShadowAttribute);
    expect_untouched(6, 13);
    expect_untouched(7, 10);
}

TEST_F(DrawScriptTest, LinesBeginInTheStartColumnWhateverTheSkips) {
    const uint8_t script[] = {0x02, 1, 0x05, 4, 'X', 0x03, 'Y', 0x01, 'W', 0x03, 0xFF};
    run_draw_script(script, 2, 10);
    for (uint8_t column = 10; column < 14; ++column) expect_untouched(2, column);
    EXPECT_EQ(cell(2, 14).character, 'X');
    EXPECT_EQ(cell(3, 10).character, 'Y');
    EXPECT_EQ(cell(4, 10).character, 'W');
    expect_untouched(5, 10);
}

TEST_F(DrawScriptTest, RepeatAndColourCodes) {
    const uint8_t script[] = {0x02, 18, 0x00, 5, 'R', 0x02, 14, 0x00, 2, 0xDC, 0x03, 0xFF};
    run_draw_script(script, 0, 0);
    EXPECT_EQ(characters(0, 0, 7), "RRRRR\xDC\xDC");
    EXPECT_EQ(cell(0, 4).attribute, 0x5F);
    EXPECT_EQ(cell(0, 5).attribute, 0x78);
    expect_untouched(0, 7);
}

TEST_F(DrawScriptTest, ScriptEndingByLineEndLeavesTheCellAtTheNextRowsStart) {
    const uint8_t two_lines[] = {0x02, 1, 0x05, 9, 'a', 0x03, 'b', 0x03, 0xFF};
    // The skip and 'a' lead ten cells along, yet each line end returns to column 10; two of them
    // take row 3 to row 5.
    EXPECT_EQ(run_draw_script_at(two_lines, cell_offset(3, 10)), cell_offset(5, 10));
    const uint8_t shadow_end[] = {0x02, 1, 'c', 0x01, 0xFF};
    EXPECT_EQ(run_draw_script_at(shadow_end, cell_offset(8, 2)), cell_offset(9, 2));
}

TEST_F(DrawScriptTest, ShadowCodesDrawNoShadowInBlackAndWhite) {
    black_and_white = 1;
    // 01h still moves to row 11 and 'B' is drawn there; in colour, 04h 5 would then shadow columns
    // 13 to 17.
    const uint8_t script[] = {0x02, 1, 'A', 0x01, 'B', 0x04, 5};
    run_draw_script(script, 10, 10);
    EXPECT_EQ(cell(10, 10).attribute, 0x70);
    expect_untouched(10, 11);
    expect_untouched(10, 12);
    for (uint8_t column = 11; column < 18; ++column) expect_untouched(11, column);
}

TEST_F(DrawScriptTest, EveryCellTheScriptTouchesIsSynchronised) {
    // The two cells skipped by 05h are not written, so they are missing from the sum of 11.
    const uint8_t script[] = {0x02, 1, 0x00, 3, 'r', 'c', 0x05, 2, 'd', 0x01, 0x04, 4};
    PortLog log(machine());
    run_draw_script(script, 1, 1);
    // 3 repeated + 2 characters + 2 shadowed by 01h + 4 shadowed by 04h.
    EXPECT_EQ(synchronised_cells(log, 0x3DA), 3 + 2 + 2 + 4);
}

}  // namespace
}  // namespace console_test
