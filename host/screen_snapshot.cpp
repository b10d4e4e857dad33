/*
 * Copies the visible text page out of the simulated memory. capture_screen lets the BIOS data area
 * tell it the video mode, the page's offset and the cursor, and reads the cells from the video
 * segment of that mode.
 */
#include "host/screen_snapshot.h"

#include "sim/devices/bios_data_area.h"

namespace host {
namespace {

// B800h:00A0h becomes B80A0h; the mask wraps addresses past the top of memory.
uint32_t linear(uint16_t segment, uint16_t offset) {
    return (static_cast<uint32_t>(segment) * 16u + offset) & sim::kAddressMask;
}

uint8_t bda_byte(const uint8_t* memory, uint16_t offset) {
    return memory[linear(sim::kBdaSegment, offset)];
}

uint16_t bda_word(const uint8_t* memory, uint16_t offset) {
    return static_cast<uint16_t>(bda_byte(memory, offset) |
                                 bda_byte(memory, static_cast<uint16_t>(offset + 1)) << 8);
}

// Bit 5 of the cursor start line register turns the cursor off; the BIOS
// keeps that register's value in the high byte of the cursor shape word.
constexpr uint16_t kCursorShapeOffBit = 0x2000;
constexpr uint8_t kDisplayPages = 8;

}  // namespace

ScreenSnapshot capture_screen(const uint8_t* memory) {
    ScreenSnapshot screen;
    screen.video_mode = bda_byte(memory, sim::kBdaVideoMode);
    const uint16_t segment = screen.video_mode == sim::kVideoModeMonoText
                                 ? sim::kVideoSegmentMono
                                 : sim::kVideoSegmentColour;
    const uint16_t page_offset = bda_word(memory, sim::kBdaPageOffset);
    for (int cell = 0; cell < kScreenCells; ++cell) {
        // A cell is a character byte followed by its attribute, so row 1, column 0 is cell 80, at
        // page_offset + 160. The cast wraps the offset within the segment.
        const auto offset = static_cast<uint16_t>(page_offset + 2 * cell);
        screen.characters[static_cast<size_t>(cell)] = memory[linear(segment, offset)];
        screen.attributes[static_cast<size_t>(cell)] =
            memory[linear(segment, static_cast<uint16_t>(offset + 1))];
    }
    // The remainder keeps the index inside the eight cursor words whatever the byte holds.
    const uint8_t page = bda_byte(memory, sim::kBdaActivePage) % kDisplayPages;
    const uint16_t position =
        bda_word(memory, static_cast<uint16_t>(sim::kBdaCursorPositions + 2 * page));
    // A word of 0C28h is row 12, column 40. A position outside the screen is kept as it is but
    // marked invisible below.
    screen.cursor_row = position >> 8;
    screen.cursor_column = position & 0xFF;
    screen.cursor_visible = (bda_word(memory, sim::kBdaCursorShape) & kCursorShapeOffBit) == 0 &&
                            screen.cursor_row < kScreenRows &&
                            screen.cursor_column < kScreenColumns;
    return screen;
}

}  // namespace host
