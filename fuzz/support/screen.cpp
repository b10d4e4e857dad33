/*
 * Reads a simulated PC's text page and cursor out of its memory, using the BIOS data area to find
 * the video segment, the page's offset and the active page.
 */
#include "fuzz/support/screen.h"

#include "sim/devices/bios_data_area.h"

namespace fuzz {

namespace {

constexpr uint8_t kPageMask = 7;

uint32_t bda(uint16_t offset) {
    return sim::Machine::linear_address(sim::kBdaSegment, offset);
}

}  // namespace

Screen read_screen(const sim::Machine& machine) {
    const uint8_t* memory = machine.memory();
    const bool mono = memory[bda(sim::kBdaVideoMode)] == sim::kVideoModeMonoText;
    // Stored low byte first: bytes 00h, 10h give offset 1000h.
    const uint16_t page_offset = static_cast<uint16_t>(memory[bda(sim::kBdaPageOffset)] |
                                                       (memory[bda(sim::kBdaPageOffset) + 1] << 8));
    const uint16_t segment = mono ? sim::kVideoSegmentMono : sim::kVideoSegmentColour;
    Screen screen;
    for (size_t i = 0; i < screen.cells.size(); ++i) {
        screen.cells[i] =
            memory[sim::Machine::linear_address(segment, static_cast<uint16_t>(page_offset + i))];
    }
    // Each page has two bytes, column then row: page 3 uses bytes 6 and 7.
    const uint8_t page = memory[bda(sim::kBdaActivePage)] & kPageMask;
    screen.cursor_column = memory[bda(sim::kBdaCursorPositions) + 2 * page];
    screen.cursor_row = memory[bda(sim::kBdaCursorPositions) + 2 * page + 1];
    return screen;
}

}  // namespace fuzz
