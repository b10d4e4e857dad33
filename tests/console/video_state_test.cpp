// Capturing the display state, attributes, text and the synchronised write.
#include "console_fixture.h"

namespace console_test {
namespace {

using sim::VideoKind;

// Each case calls start, which builds a new machine and captures its state again, so nothing from
// the colour case carries over into the monochrome one.
TEST_F(ConsoleTest, CaptureOnColourAndMonochromeAdapters) {
    struct Case {
        VideoKind video;
        uint8_t mode;
        uint16_t crtc;
        uint16_t status;
        uint16_t segment;
    };
    const Case cases[] = {
        {VideoKind::Colour, 3, 0x3D4, 0x3DA, 0xB800},
        {VideoKind::Mono, 7, 0x3B4, 0x3BA, 0xB000},
    };
    for (const Case& c : cases) {
        start(machine_with(c.video));
        EXPECT_EQ(video_state.video_mode, c.mode);
        EXPECT_EQ(video_state.crtc_port, c.crtc);
        EXPECT_EQ(video_state.display_status_port, c.status);
        EXPECT_EQ(video_state.video_segment, c.segment);
        EXPECT_EQ(video_state.columns, 80);
        EXPECT_EQ(video_state.row_stride, 160);
        EXPECT_EQ(video_state.page, 0);
        EXPECT_EQ(video_state.page_offset, 0);
        // The last cell of the screen: 3840 + 158 = 3998, the final character and attribute pair
        // of the 4000 bytes that 25 rows of 160 take.
        EXPECT_EQ(cell_offset(24, 79), 24 * 160 + 79 * 2);
    }
}

// The log must be attached after start, because start replaces the machine and the log keeps a
// pointer to the one it was given.
TEST_F(ConsoleTest, MonochromeCellsGoToB000ThroughItsStatusPort) {
    start(machine_with(VideoKind::Mono));
    PortLog log(machine());
    put_text(1, 3, 5, "M");
    EXPECT_EQ(machine().memory()[0xB0000 + 3 * 160 + 5 * 2], 'M');
    EXPECT_EQ(synchronised_cells(log, 0x3BA), 1);
    EXPECT_TRUE(log.on_port(0x3DA).empty());
}

TEST_F(ConsoleTest, ActivePageOtherThanZeroTakesCellsAndCursor) {
    Regs select_page;
    select_page.ax = 0x0501;  // INT 10h AH=05h: page 1 becomes active
    call_interrupt(0x10, select_page);
    // SetUp captured the state while page 0 was active, so it has to be captured again before
    // drawing follows the new page.
    capture_video_state();
    ASSERT_EQ(video_state.page, 1);
    ASSERT_EQ(video_state.page_offset, 0x1000);

    put_text(1, 2, 3, "Pg");
    const uint8_t* video = machine().memory() + 0xB8000;
    EXPECT_EQ(video[0x1000 + 2 * 160 + 3 * 2], 'P');
    EXPECT_EQ(video[0x1000 + 2 * 160 + 4 * 2], 'g');
    // The same row and column on page 0 must stay untouched, which shows that the page offset was
    // added.
    EXPECT_NE(video[2 * 160 + 3 * 2], 'P');

    set_cursor(4, 5);
    // Row 4 goes in the high byte and column 5 in the low byte; page 0 keeps its own position.
    EXPECT_EQ(bios_cursor(1), 0x0405);
    EXPECT_EQ(bios_cursor(0), 0x0000);
    EXPECT_EQ(get_cursor(), 0x0405);
}

TEST_F(ConsoleTest, AttributeTablesAndTheirSwitch) {
    struct Case {
        ColourIndex index;
        uint8_t colour;
        uint8_t mono;
    };
    const Case cases[] = {
        {0, 0x17, 0x07},  {1, 0x71, 0x70},  {2, 0x30, 0x70},  {5, 0x31, 0x07},  {7, 0x70, 0x70},
        {8, 0x4F, 0x0F},  {9, 0x4E, 0x0F},  {12, 0x13, 0x07}, {14, 0x78, 0x70}, {16, 0x74, 0x70},
        {17, 0x07, 0x07}, {18, 0x5F, 0x0F}, {19, 0x5E, 0x0F}, {22, 0x9F, 0x8F}, {23, 0xBF, 0x7F},
        {28, 0x7F, 0x7F}, {29, 0x14, 0x09}, {31, 0xF4, 0xF0}, {32, 0x8E, 0xF8},
    };
    for (const Case& c : cases) {
        // The previous pass left the switch at 1, so the colour column needs it cleared each time.
        black_and_white = 0;
        EXPECT_EQ(attribute_of(c.index), c.colour) << int{c.index};
        black_and_white = 1;
        EXPECT_EQ(attribute_of(c.index), c.mono) << int{c.index};
    }
}

TEST_F(ConsoleTest, BlackAndWhiteSetAfterCaptureTakesEffectOnTheNextDraw) {
    put_text(9, 0, 0, "a");
    black_and_white = 1;
    put_text(9, 0, 1, "b");
    // The first cell keeps its colour attribute, since the switch is consulted when text is drawn
    // and does not repaint what is already there.
    EXPECT_EQ(cell(0, 0).attribute, 0x4E);
    EXPECT_EQ(cell(0, 1).attribute, 0x0F);
}

TEST_F(ConsoleTest, TextShowsE0hAsTheRightArrowAndLowCodesUnchanged) {
    put_text(12, 24, 0,
             "\x01\x02\x03\x04\x05\xE0\xFF"
             "z");
    const uint8_t expected[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x1A, 0xFF, 'z'};
    for (uint8_t i = 0; i < sizeof expected; ++i) {
        EXPECT_EQ(cell(24, i).character, expected[i]) << int{i};
        EXPECT_EQ(cell(24, i).attribute, 0x13) << int{i};
    }
}

TEST_F(ConsoleTest, EmptyTextWritesNothing) {
    // On a patterned screen even one stray cell would differ from the snapshot; the status port
    // count also shows that no retrace was waited for.
    fill_with_pattern();
    const std::vector<uint8_t> before = screen();
    PortLog log(machine());
    put_text(1, 10, 10, "");
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(synchronised_cells(log, 0x3DA), 0);
}

// Rows lie back to back in video memory: column 79 of row 3 is at 638, and the next cell, at 640 =
// 4 * 160, is column 0 of row 4.
TEST_F(ConsoleTest, TextPastColumn79RunsOnIntoTheNextRow) {
    put_text(1, 3, 78, "abcd");
    EXPECT_EQ(characters(3, 78, 2), "ab");
    EXPECT_EQ(characters(4, 0, 2), "cd");
}

TEST_F(ConsoleTest, EveryCellWaitsForItsOwnRetraceWithInterruptsOff) {
    PortLog log(machine());
    put_text(1, 0, 0, "abc");
    EXPECT_EQ(synchronised_cells(log, 0x3DA), 3);
    // The helper checks the flag only at status reads, so its state after the last cell is checked
    // here.
    EXPECT_TRUE(machine().interrupt_flag().enabled());
}

TEST_F(ConsoleTest, PutCellStoresCharacterThenAttribute) {
    put_cell('Q', 0x5E, cell_offset(7, 9));
    EXPECT_EQ(cell(7, 9).character, 'Q');
    EXPECT_EQ(cell(7, 9).attribute, 0x5E);
}

TEST_F(ConsoleTest, ShadowChangesOnlyAttributesAndIsAbsentInBlackAndWhite) {
    fill_with_pattern();
    const Cell before = cell(2, 11);
    PortLog log(machine());
    shadow_cells(cell_offset(2, 10), 3);
    EXPECT_EQ(synchronised_cells(log, 0x3DA), 3);
    for (uint8_t column = 10; column < 13; ++column) {
        EXPECT_EQ(cell(2, column).attribute, kShadowAttribute);
    }
    EXPECT_EQ(cell(2, 11).character, before.character);
    // The cell just past the run of three catches a count that goes one too far.
    EXPECT_NE(cell(2, 13).attribute, kShadowAttribute);

    // The pattern is restored first: over cells already shadowed, a second shadow would change
    // nothing and the comparison would pass even if the switch were ignored.
    fill_with_pattern();
    const std::vector<uint8_t> pattern = screen();
    black_and_white = 1;
    shadow_cells(cell_offset(2, 10), 3);
    EXPECT_EQ(screen(), pattern);
}

}  // namespace
}  // namespace console_test
