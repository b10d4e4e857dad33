// The screen furniture at its documented rows and columns.
#include "console/scripts.h"
#include "console/templates.h"
#include "console_fixture.h"

namespace console_test {
namespace {

// Draws the screen furniture over a patterned screen and checks corners, edges and fill, then
// cells just outside. Against the fixture's copy of the pattern a cell counts as untouched or as
// shadowed, which keeps the character and changes the attribute. Derived fixtures repeat the
// button test in both colour modes and the entry box test at several widths. For the opening
// animation a CellWatcher samples one cell while the simulated clock runs, so a box that is later
// covered can still be checked.
class PainterTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        fill_with_pattern();
        pattern_ = screen();
    }
    void expect_cell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
        EXPECT_EQ(cell(row, column).character, character) << row << "," << column;
        EXPECT_EQ(cell(row, column).attribute, attribute) << row << "," << column;
    }
    void expect_untouched(uint8_t row, uint8_t column) {
        const size_t at = (row * 80 + column) * 2;
        EXPECT_EQ(cell(row, column).character, pattern_[at]) << row << "," << column;
        EXPECT_EQ(cell(row, column).attribute, pattern_[at + 1]) << row << "," << column;
    }
    void expect_shadowed(uint8_t row, uint8_t column) {
        const size_t at = (row * 80 + column) * 2;
        EXPECT_EQ(cell(row, column).character, pattern_[at]) << row << "," << column;
        EXPECT_EQ(cell(row, column).attribute, kShadowAttribute) << row << "," << column;
    }
    std::vector<uint8_t> pattern_;
};

TEST_F(PainterTest, HeaderBoxFillsRowsZeroToThreeInTheCallersColour) {
    draw_header_box(5, 0, 0);
    expect_cell(0, 0, 0xDA, 0x31);
    expect_cell(0, 40, 0xC4, 0x31);
    expect_cell(0, 79, 0xBF, 0x31);
    expect_cell(1, 0, 0xB3, 0x31);
    expect_cell(2, 40, ' ', 0x31);
    expect_cell(2, 79, 0xB3, 0x31);
    expect_cell(3, 0, 0xC0, 0x31);
    expect_cell(3, 79, 0xD9, 0x31);
    expect_untouched(4, 0);

    // The colour operand is the caller's on every call; the stored script
    // is not changed by it.
    draw_header_box(2, 0, 0);
    expect_cell(0, 0, 0xDA, 0x30);
    expect_cell(3, 79, 0xD9, 0x30);
    // Colour 2 was drawn last, so a script patched in place would hold 2 here instead of 5.
    EXPECT_EQ(header_box_script[kHeaderBoxColourOperand], 5);
    draw_header_box(5, 0, 0);
    expect_cell(1, 79, 0xB3, 0x31);
}

TEST_F(PainterTest, BackdropShowsUnderTheHeaderBoxOnRowsFourTo24) {
    paint_backdrop();
    for (uint8_t row = 0; row < 25; ++row) {
        for (uint8_t column = 0; column < 80; ++column) {
            ASSERT_EQ(cell(row, column).character, 0xB1) << row << "," << column;
            ASSERT_EQ(cell(row, column).attribute, 0x13) << row << "," << column;
        }
    }
    // The box goes on after the backdrop, which fills all 25 rows and would otherwise wipe it out.
    draw_header_box(5, 0, 0);
    expect_cell(3, 40, 0xC4, 0x31);
    for (uint8_t row = 4; row < 24; ++row) expect_cell(row, 40, 0xB1, 0x13);
    expect_cell(24, 79, 0xB1, 0x13);
}

TEST_F(PainterTest, ItemBoxStyles) {
    struct Case {
        ItemStyle::Value style;
        uint8_t attribute;
        uint8_t corners[4];  // top left, top right, bottom left, bottom right
        // Left then right: where the divider on row 13 meets the side lines.
        uint8_t divider[2];
        uint8_t horizontal;
        uint8_t vertical;
    };
    const Case cases[] = {
        {ItemStyle::Selected, 0x4E, {0xC9, 0xBB, 0xC8, 0xBC}, {0xC7, 0xB6}, 0xCD, 0xBA},
        {ItemStyle::Plain, 0x4F, {0xDA, 0xBF, 0xC0, 0xD9}, {0xC3, 0xB4}, 0xC4, 0xB3},
    };
    for (const Case& c : cases) {
        draw_item_box(c.style, 11, 50);
        expect_cell(11, 50, c.corners[0], c.attribute);
        expect_cell(11, 71, c.corners[1], c.attribute);
        expect_cell(15, 50, c.corners[2], c.attribute);
        expect_cell(15, 71, c.corners[3], c.attribute);
        expect_cell(13, 50, c.divider[0], c.attribute);
        expect_cell(13, 71, c.divider[1], c.attribute);
        expect_cell(13, 60, 0xC4, c.attribute);
        expect_cell(11, 60, c.horizontal, c.attribute);
        expect_cell(12, 50, c.vertical, c.attribute);
        expect_cell(14, 70, ' ', c.attribute);
        expect_untouched(11, 72);
        expect_untouched(16, 50);
    }
}

TEST_F(PainterTest, PanelFrameWithItsShadow) {
    draw_panel_frame(5, 4);
    expect_cell(5, 4, ' ', 0x30);
    expect_cell(5, 75, ' ', 0x30);
    expect_untouched(5, 76);
    expect_cell(6, 4, ' ', 0x71);
    expect_cell(6, 6, 0xDA, 0x71);
    expect_cell(6, 73, 0xBF, 0x71);
    expect_cell(12, 6, 0xB3, 0x71);
    expect_cell(12, 40, ' ', 0x71);
    expect_cell(17, 6, 0xC3, 0x71);
    expect_cell(17, 40, 0xC4, 0x71);
    expect_cell(17, 73, 0xB4, 0x71);
    expect_cell(20, 6, 0xC0, 0x71);
    expect_cell(20, 73, 0xD9, 0x71);
    expect_cell(20, 75, ' ', 0x71);
    for (uint8_t row = 6; row <= 20; ++row) {
        expect_shadowed(row, 76);
        expect_shadowed(row, 77);
        expect_untouched(row, 78);
    }
    // Below the panel the shadow starts two columns in from the left edge, at 4 + 2 = 6, and ends
    // under the right-hand shadow at 77.
    for (uint8_t column = 6; column <= 77; ++column) expect_shadowed(21, column);
    expect_untouched(21, 4);
    expect_untouched(21, 5);
    expect_untouched(22, 40);
}

TEST_F(PainterTest, PanelFrameHasNoShadowInBlackAndWhite) {
    black_and_white = 1;
    draw_panel_frame(5, 4);
    expect_cell(6, 6, 0xDA, 0x70);
    expect_cell(5, 40, ' ', 0x70);
    for (uint8_t row = 6; row <= 20; ++row) expect_untouched(row, 77);
    for (uint8_t column = 4; column <= 79; ++column) expect_untouched(21, column);
}

// Records the cell the two opening boxes both cover each time it changes.
class CellWatcher final : public sim::TimeObserver {
public:
    // Keeps the pointer, not a copy of the cell, so each call reads the cell as it then is; the
    // memory must stay valid until the last call.
    CellWatcher(const uint8_t* cell) : cell_(cell) {}
    void on_time(sim::Machine& machine) override {
        const uint16_t word = static_cast<uint16_t>(cell_[0] | (cell_[1] << 8));
        // A value is stored only when it differs from the last one, so the list holds changes, not
        // samples. The first call stores the starting value.
        if (states.empty() || states.back().word != word) {
            states.push_back({word, machine.tick_count()});
        }
    }
    struct State {
        uint16_t word;
        uint32_t since_tick;  // the BIOS tick count when the cell took the value
    };
    std::vector<State> states;

private:
    const uint8_t* cell_;
};

TEST_F(PainterTest, ZoomOpenShowsTheSmallBoxThenTheLargeOneForATickEach) {
    // Cell (12, 28): the small box's title bar, later the large box's left edge.
    CellWatcher watcher(cell_bytes(12, 28));
    // Stores the pattern's own value as states[0], so the two boxes become states 1 and 2.
    watcher.on_time(machine());
    machine().set_time_observer(&watcher, kTickPs / 100);
    const uint64_t start = machine().now_ps();
    zoom_open();
    const uint64_t end = machine().now_ps();
    watcher.on_time(machine());
    // The watcher is a local variable, so the machine must let go of it before the ASSERT below
    // can leave the function.
    machine().set_time_observer(nullptr, 0);

    ASSERT_EQ(watcher.states.size(), 3u);
    EXPECT_EQ(watcher.states[1].word, 0x3020);  // space on the cyan title bar
    EXPECT_EQ(watcher.states[2].word, 0x71B3);  // │ of the large box
    // One tick passes with the small box up, one more after the large box.
    EXPECT_EQ(watcher.states[2].since_tick, watcher.states[1].since_tick + 1);
    // If the small box appears in tick N, the large one follows in N + 1 and zoom_open returns in
    // N + 2.
    EXPECT_EQ(machine().tick_count(), watcher.states[1].since_tick + 2);
    const double lasted = static_cast<double>(end - start) / kTickPs;
    // The first wait ends at the next tick and may be short, while the second lasts a whole tick,
    // so the total lies between 1 and 2 ticks plus the drawing time.
    EXPECT_GT(lasted, 1.0);
    EXPECT_LT(lasted, 2.5);

    // The large box as it stands at the end.
    expect_cell(8, 26, ' ', 0x30);
    expect_cell(8, 53, ' ', 0x30);
    expect_cell(9, 28, 0xDA, 0x71);
    expect_cell(9, 51, 0xBF, 0x71);
    expect_cell(16, 28, 0xC0, 0x71);
    expect_cell(16, 51, 0xD9, 0x71);
    expect_cell(16, 53, ' ', 0x71);
    expect_untouched(8, 25);
    expect_untouched(17, 40);
    expect_untouched(16, 54);
}

TEST_F(PainterTest, OpenPanelEndsWithTheFrameOverTheBoxes) {
    open_panel();
    expect_cell(8, 26, ' ', 0x71);  // covered by the frame's body
    // The large opening box had its title bar and its corner DAh at these two cells; the frame's
    // body now covers both.
    expect_cell(9, 28, ' ', 0x71);
    expect_cell(6, 6, 0xDA, 0x71);
    expect_shadowed(21, 40);
}

class OkButtonTest : public PainterTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(OkButtonTest, FaceAndHalfBlockShadowInEitherTable) {
    black_and_white = GetParam();
    const uint8_t face = black_and_white ? 0x0F : 0x5F;
    const uint8_t shadow = black_and_white ? 0x70 : 0x78;
    draw_ok_button(18, 36);
    EXPECT_EQ(characters(18, 36, 8), "   OK   ");
    expect_cell(18, 36, ' ', face);
    expect_cell(18, 39, 'O', face);
    expect_cell(18, 43, ' ', face);
    // Half blocks make the shadow half a row high: DCh fills the lower half of the cell beside the
    // face, DFh the upper half of those below.
    expect_cell(18, 44, 0xDC, shadow);
    // The shadow starts one column in, so the cell under the left end of the face is a plain
    // space.
    expect_cell(19, 36, ' ', shadow);
    for (uint8_t column = 37; column <= 44; ++column) expect_cell(19, column, 0xDF, shadow);
    expect_untouched(18, 45);
    expect_untouched(19, 45);
    expect_untouched(20, 36);
}

INSTANTIATE_TEST_SUITE_P(ColourAndBlackAndWhite, OkButtonTest, ::testing::Values(0, 1));

class EntryBoxTest : public PainterTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(EntryBoxTest, CoversWidthPlusTwoColumnsAndThreeRowsSunken) {
    const uint8_t w = GetParam();
    // The sides add two columns to the width: for w = 8 the right side is column 36 + 8 + 1 = 45.
    // For w = 1, columns 37 and right - 1 are the same cell.
    const uint8_t right = static_cast<uint8_t>(36 + w + 1);
    draw_entry_box(10, 36, w);
    expect_cell(10, 36, 0xDA, 0x70);
    expect_cell(10, 37, 0xC4, 0x70);
    expect_cell(10, static_cast<uint8_t>(right - 1), 0xC4, 0x70);
    // Top and left are 70h, bottom and right 7Fh, which gives the sunken look. The top right
    // corner goes with the right side, the bottom left one with the left side.
    expect_cell(10, right, 0xBF, 0x7F);
    expect_cell(11, 36, 0xB3, 0x70);
    for (uint8_t column = 37; column < right; ++column) expect_untouched(11, column);
    expect_cell(11, right, 0xB3, 0x7F);
    expect_cell(12, 36, 0xC0, 0x70);
    expect_cell(12, 37, 0xC4, 0x7F);
    expect_cell(12, static_cast<uint8_t>(right - 1), 0xC4, 0x7F);
    expect_cell(12, right, 0xD9, 0x7F);
    for (uint8_t row = 9; row <= 13; ++row) expect_untouched(row, static_cast<uint8_t>(right + 1));
    expect_untouched(9, 36);
    expect_untouched(13, 36);
    expect_untouched(11, 35);
    // The stored script keeps its own width.
    EXPECT_EQ(entry_box_script[kEntryBoxWidthOperands[0]], 8);
}

// At width 40 the box ends in column 77, so column 78 beside it is still on the screen. The script
// itself stores 8, so it is the other widths that show it is not overwritten.
INSTANTIATE_TEST_SUITE_P(Widths, EntryBoxTest, ::testing::Values(1, 6, 8, 20, 40));

}  // namespace
}  // namespace console_test
