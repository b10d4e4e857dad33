// The message box: frame, one of the five texts and the OK mark.
#include "console/console.h"
#include "console/scripts.h"
#include "console/templates.h"

namespace {

const uint8_t kFrameRow = 12;
const uint8_t kFrameColumn = 4;
const uint8_t kTextRow = 13;
const uint8_t kOkMarkRow = 14;
const uint8_t kOkMarkColumn = 37;
const uint8_t kOkCursorColumn = 39;  // on the "O"

bool has_own_text(uint8_t kind) {
    return kind == NoAdaptor || kind == NoNetwork || kind == EepromCorrupted ||
           kind == InvalidSerial;
}

}  // namespace

// Draws only; the caller saves the screen, beeps and waits (alert).
void show_message(uint8_t column, uint8_t kind) {
    run_draw_script_at(message_frame_script, cell_offset(kFrameRow, kFrameColumn));
    const uint8_t shown = has_own_text(kind) ? kind : static_cast<uint8_t>(NoParallelPorts);
    run_draw_script_at(message_text_scripts[shown], cell_offset(kTextRow, column));
    run_draw_script_at(ok_mark_script, cell_offset(kOkMarkRow, kOkMarkColumn));
    set_cursor(kOkMarkRow, kOkCursorColumn);
}
