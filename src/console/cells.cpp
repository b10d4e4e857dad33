// Synchronised cell access, text and shadows.
//
// Older colour adapters show snow when the processor touches video memory
// while the display reads it, so each cell is touched only just after a
// horizontal retrace has begun. Interrupts stay off from the wait for that
// edge until the cell is stored (at most about one scan line), so no tick
// handler can push the access out of the retrace.
#include "console/cell_access.h"
#include "console/console.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"
#include "shell/menu_state.h"

namespace {

const uint8_t kArrowSubstitute = 0xE0;  // stands for the right arrow in texts
const uint8_t kRightArrowGlyph = 0x1A;

}  // namespace

void begin_cell_access() {
    wait_while_port_bits(video_state.display_status_port, kDisplayRetraceBit);
    interrupts_off();
    wait_until_port_bits(video_state.display_status_port, kDisplayRetraceBit);
}

void end_cell_access() {
    interrupts_on();
}

uint16_t load_cell(uint16_t offset) {
    begin_cell_access();
    const uint16_t word = peek_word(video_state.video_segment, offset);
    end_cell_access();
    return word;
}

void store_cell(uint16_t offset, uint16_t word) {
    begin_cell_access();
    poke_word(video_state.video_segment, offset, word);
    end_cell_access();
}

void put_cell(uint8_t character, uint8_t attribute, uint16_t offset) {
    store_cell(offset, make_word(attribute, character));
}

// No clipping and no wrapping: past column 79 the text runs on into the
// next row.
void put_text(ColourIndex colour, uint8_t row, uint8_t column, const char* text) {
    const uint8_t attribute = attribute_of(colour);
    uint16_t offset = cell_offset(row, column);
    for (const char* next = text; *next != 0; ++next) {
        uint8_t character = static_cast<uint8_t>(*next);
        if (character == kArrowSubstitute) character = kRightArrowGlyph;
        put_cell(character, attribute, offset);
        offset = static_cast<uint16_t>(offset + 2);
    }
}

// Only the attribute byte changes, so whatever lay under the shadow shows
// dark gray on black. In black and white there are no shadows at all.
void shadow_cells(uint16_t offset, uint16_t count) {
    if (black_and_white) return;
    for (uint16_t i = 0; i < count; ++i) {
        begin_cell_access();
        poke_byte(video_state.video_segment, static_cast<uint16_t>(offset + 1), kShadowAttribute);
        end_cell_access();
        offset = static_cast<uint16_t>(offset + 2);
    }
}
