// The painters: each computes its start cell and runs its script.
#include "console/console.h"
#include "console/scripts.h"
#include "console/templates.h"
#include "platform/pc_constants.h"

namespace {

const uint8_t kPanelRow = 5;
const uint8_t kPanelColumn = 4;
const uint8_t kSmallBoxRow = 12;
const uint8_t kSmallBoxColumn = 28;
const uint8_t kLargeBoxRow = 8;
const uint8_t kLargeBoxColumn = 26;

}  // namespace

// The colour operand is set on a copy, so the stored script stays constant.
void draw_header_box(ColourIndex colour, uint8_t row, uint8_t column) {
    uint8_t script[kHeaderBoxScriptBytes];
    for (uint16_t i = 0; i < kHeaderBoxScriptBytes; ++i) script[i] = header_box_script[i];
    script[kHeaderBoxColourOperand] = colour;
    run_draw_script_at(script, cell_offset(row, column));
}

// Each run of the row script leaves the current cell at the start of the
// next row, where the following run continues.
void paint_backdrop() {
    uint16_t cell = cell_offset(0, 0);
    for (uint8_t row = 0; row < kTextScreenRows; ++row) {
        cell = run_draw_script_at(backdrop_row_script, cell);
    }
}

void draw_item_box(ItemStyle::Value style, uint8_t row, uint8_t column) {
    const DrawScript script =
        style == ItemStyle::Selected ? item_box_selected_script : item_box_plain_script;
    run_draw_script_at(script, cell_offset(row, column));
}

void draw_panel_frame(uint8_t row, uint8_t column) {
    run_draw_script_at(panel_frame_script, cell_offset(row, column));
}

// The panel seems to grow from the middle of the screen: about one tick of
// the small box, one of the large one, then the frame covers both.
void zoom_open() {
    run_draw_script_at(small_open_box_script, cell_offset(kSmallBoxRow, kSmallBoxColumn));
    wait_ticks(1);
    run_draw_script_at(large_open_box_script, cell_offset(kLargeBoxRow, kLargeBoxColumn));
    wait_ticks(1);
}

void open_panel() {
    zoom_open();
    draw_panel_frame(kPanelRow, kPanelColumn);
}

void draw_ok_button(uint8_t row, uint8_t column) {
    run_draw_script_at(ok_button_script, cell_offset(row, column));
}

// The three width operands are set on a copy, so the stored script stays
// constant.
void draw_entry_box(uint8_t row, uint8_t column, uint8_t inner_width) {
    uint8_t script[kEntryBoxScriptBytes];
    for (uint16_t i = 0; i < kEntryBoxScriptBytes; ++i) script[i] = entry_box_script[i];
    for (uint8_t i = 0; i < kEntryBoxWidthOperandCount; ++i) {
        script[kEntryBoxWidthOperands[i]] = inner_width;
    }
    run_draw_script_at(script, cell_offset(row, column));
}
