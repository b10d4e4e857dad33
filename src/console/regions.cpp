// Saving and restoring screen rectangles, so that panels and message boxes
// can be drawn over the menu and taken away again.
#include "console/cell_access.h"
#include "console/console.h"
#include "console/console_state.h"

namespace {

// The buffer words are stored byte by byte, low byte first, so that the
// buffer needs no alignment.
void store_word(uint8_t* at, uint16_t word) {
    at[0] = static_cast<uint8_t>(word & 0xFF);
    at[1] = static_cast<uint8_t>(word >> 8);
}

uint16_t load_word(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

}  // namespace

// Both corners are inclusive, and the buffer must hold screen_region_bytes(rows, columns). The
// panel area, rows 5 to 21 and columns 4 to 77, is 17 x 74 cells: 6 + 2 * 17 * 74 = 2522 bytes.
void save_region(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t* buffer) {
    ScreenRegion region = {0, 0, 0};
    region.rows = static_cast<uint16_t>(bottom - top + 1);
    region.columns = static_cast<uint16_t>(right - left + 1);
    region.top_left_offset = cell_offset(top, left);
    store_word(buffer + 0, region.rows);
    store_word(buffer + 2, region.columns);
    store_word(buffer + 4, region.top_left_offset);

    uint8_t* cell = buffer + kScreenRegionHeaderBytes;
    uint16_t row_offset = region.top_left_offset;
    for (uint16_t row = 0; row < region.rows; ++row) {
        uint16_t offset = row_offset;
        for (uint16_t column = 0; column < region.columns; ++column) {
            store_word(cell, load_cell(offset));
            cell += 2;
            offset = static_cast<uint16_t>(offset + 2);
        }
        // Steps from the row's first cell, not from where the inner loop stopped, because a region
        // may be narrower than the screen.
        row_offset = static_cast<uint16_t>(row_offset + video_state.row_stride);
    }
}

// Size and position come from the buffer's own header, so save_region must have filled it first.
// The buffer is only read and can be restored again.
void restore_region(const uint8_t* buffer) {
    ScreenRegion region = {0, 0, 0};
    region.rows = load_word(buffer + 0);
    region.columns = load_word(buffer + 2);
    region.top_left_offset = load_word(buffer + 4);

    const uint8_t* cell = buffer + kScreenRegionHeaderBytes;
    uint16_t row_offset = region.top_left_offset;
    for (uint16_t row = 0; row < region.rows; ++row) {
        uint16_t offset = row_offset;
        for (uint16_t column = 0; column < region.columns; ++column) {
            store_cell(offset, load_word(cell));
            cell += 2;
            offset = static_cast<uint16_t>(offset + 2);
        }
        row_offset = static_cast<uint16_t>(row_offset + video_state.row_stride);
    }
}

// There is one panel buffer, so a second save overwrites the first.
void save_panel_area() {
    save_region(kPanelAreaTop, kPanelAreaLeft, kPanelAreaBottom, kPanelAreaRight, panel_save);
}

void restore_panel_area() {
    restore_region(panel_save);
}

// A separate buffer lets a message box open over a panel. Restore the message area before the
// panel area; the other way round, pieces of the panel would reappear.
void save_message_area() {
    save_region(kMessageAreaTop, kMessageAreaLeft, kMessageAreaBottom, kMessageAreaRight,
                message_save);
}

void restore_message_area() {
    restore_region(message_save);
}
