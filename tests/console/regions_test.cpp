// Saving and restoring screen rectangles.
#include <cstring>

#include "console/templates.h"
#include "console_fixture.h"

namespace console_test {
namespace {

// Saves rectangles of the screen to buffers and checks the stored bytes and the way back. A saved
// region starts with three words, low byte first, for rows, columns and the offset of its first
// cell, followed by the cells row by row. restore_region is given nothing but the buffer, so place
// and size come from that header. The last test nests two saved areas and undoes them in reverse
// order.
uint16_t word_at(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

TEST_F(ConsoleTest, SavedRegionHoldsCountsOffsetAndCellsRowByRow) {
    fill_with_pattern();
    uint8_t buffer[64];
    std::memset(buffer, 0xEE, sizeof buffer);
    PortLog log(machine());
    // Both corners are included: rows 2 to 4 and columns 3 to 6 make 3 * 4 = 12 cells.
    save_region(2, 3, 4, 6, buffer);
    EXPECT_EQ(synchronised_cells(log, 0x3DA), 12);

    EXPECT_EQ(word_at(buffer + 0), 3);
    EXPECT_EQ(word_at(buffer + 2), 4);
    EXPECT_EQ(word_at(buffer + 4), cell_offset(2, 3));
    for (uint8_t row = 0; row < 3; ++row) {
        for (uint8_t column = 0; column < 4; ++column) {
            const Cell expected =
                cell(static_cast<uint8_t>(2 + row), static_cast<uint8_t>(3 + column));
            const uint16_t word = word_at(buffer + 6 + 2 * (row * 4 + column));
            EXPECT_EQ(word, expected.character | (expected.attribute << 8)) << row << "," << column;
        }
    }
    // The 6 header bytes and 24 bytes of cells end at byte 29, so byte 30 must still hold the
    // fill.
    EXPECT_EQ(buffer[6 + 24], 0xEE);
}

TEST_F(ConsoleTest, RestoredRegionGoesBackWhereItCameFrom) {
    fill_with_pattern();
    const std::vector<uint8_t> before = screen();
    // 3 rows of 10 cells: the 6-byte header and 60 bytes of cells.
    uint8_t buffer[6 + 2 * 3 * 10];
    save_region(20, 70, 22, 79, buffer);
    clear_screen(4);
    PortLog log(machine());
    restore_region(buffer);
    EXPECT_EQ(synchronised_cells(log, 0x3DA), 30);
    EXPECT_EQ(cell(21, 75).character, before[(21 * 80 + 75) * 2]);
    EXPECT_EQ(cell(22, 79).attribute, before[(22 * 80 + 79) * 2 + 1]);
    EXPECT_EQ(cell(19, 75).character, ' ');
    EXPECT_EQ(cell(21, 69).character, ' ');
}

TEST_F(ConsoleTest, FixedAreasUseTheirRectanglesAndNoMoreOfTheBuffers) {
    std::memset(panel_buffer_, 0xEE, sizeof panel_buffer_);
    std::memset(message_buffer_, 0xEE, sizeof message_buffer_);
    save_panel_area();
    save_message_area();
    EXPECT_EQ(word_at(panel_buffer_ + 0), 17);
    EXPECT_EQ(word_at(panel_buffer_ + 2), 74);
    EXPECT_EQ(word_at(panel_buffer_ + 4), cell_offset(5, 4));
    // 17 * 74 cells at 2 bytes plus the header make 2522, so 2521 is the last byte used. The
    // message area's 8 * 75 cells end likewise at 1205.
    EXPECT_NE(panel_buffer_[2521], 0xEE);
    EXPECT_EQ(panel_buffer_[2522], 0xEE);
    EXPECT_EQ(word_at(message_buffer_ + 0), 8);
    EXPECT_EQ(word_at(message_buffer_ + 2), 75);
    EXPECT_EQ(word_at(message_buffer_ + 4), cell_offset(10, 4));
    EXPECT_NE(message_buffer_[1205], 0xEE);
    EXPECT_EQ(message_buffer_[1206], 0xEE);
}

// A panel with a message box over it, taken away in reverse order.
class PanelAndMessageRoundTrip : public ConsoleTest,
                                 public ::testing::WithParamInterface<uint8_t> {};

TEST_P(PanelAndMessageRoundTrip, ScreenComesBackExactly) {
    black_and_white = GetParam();
    fill_with_pattern();
    const std::vector<uint8_t> menu = screen();

    save_panel_area();
    open_panel();
    put_text(2, 5, 38, "Help");
    draw_ok_button(18, 36);
    const std::vector<uint8_t> panel = screen();
    // Without a visible change here, the comparison after the restore would prove nothing.
    ASSERT_NE(panel, menu);

    save_message_area();
    show_message(17, NoAdaptor);
    ASSERT_NE(screen(), panel);

    // The message area was saved with the panel on the screen and holds pieces of it, so restoring
    // it last would put those back over the menu.
    restore_message_area();
    EXPECT_EQ(screen(), panel);
    restore_panel_area();
    EXPECT_EQ(screen(), menu);
}

INSTANTIATE_TEST_SUITE_P(ColourAndBlackAndWhite, PanelAndMessageRoundTrip, ::testing::Values(0, 1));

}  // namespace
}  // namespace console_test
