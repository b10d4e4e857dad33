// The draw-script interpreter.
//
// It keeps three values: the current cell, the first cell of the current
// line and the current attribute. Lines always start in the start cell's
// column, whatever skips the line above made.
#include "console/console.h"

namespace {

uint16_t cells_right(uint16_t offset, uint16_t cells) {
    return static_cast<uint16_t>(offset + cells * 2);
}

}  // namespace

uint16_t run_draw_script_at(DrawScript script, uint16_t start_offset) {
    const uint8_t* next = script;
    uint16_t line_start = start_offset;
    uint16_t cell = start_offset;
    uint8_t attribute = 0;  // every script sets it first with a colour code

    for (;;) {
        const uint8_t code = *next++;
        switch (code) {
            case kScriptRepeat: {
                const uint8_t count = *next++;
                const uint8_t character = *next++;
                for (uint8_t i = 0; i < count; ++i) {
                    put_cell(character, attribute, cell);
                    cell = cells_right(cell, 1);
                }
                break;
            }
            case kScriptShadowLineEnd:
            case kScriptLineEnd:
                if (code == kScriptShadowLineEnd) shadow_cells(cell, 2);
                line_start = static_cast<uint16_t>(line_start + video_state.row_stride);
                cell = line_start;
                // FFh is the end mark only directly after a line end.
                if (*next == kScriptEnd) return cell;
                break;
            case kScriptColour:
                attribute = attribute_of(*next++);
                break;
            case kScriptShadowStop: {
                // The operand is a signed byte; the scripts use 1 to 127, and
                // a count below 1 shadows nothing.
                const int8_t count = static_cast<int8_t>(*next++);
                if (count > 0) shadow_cells(cells_right(cell, 2), static_cast<uint16_t>(count));
                return cell;
            }
            case kScriptSkip:
                cell = cells_right(cell, *next++);
                break;
            default:  // 06h to FFh: the byte itself is the character
                put_cell(code, attribute, cell);
                cell = cells_right(cell, 1);
                break;
        }
    }
}

void run_draw_script(DrawScript script, uint8_t row, uint8_t column) {
    run_draw_script_at(script, cell_offset(row, column));
}
