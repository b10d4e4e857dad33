// The BIOS cursor of the active display page.
#include "console/console.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"

// Sets and reads the cursor through BIOS video calls. Both name the page held in video_state, so
// that must be captured first; positions pack the row above the column.
void set_cursor(uint8_t row, uint8_t column) {
    Regs regs;
    regs.ax = make_word(kVideoSetCursor, 0);
    regs.bx = make_word(video_state.page, 0);
    regs.dx = make_word(row, column);
    call_interrupt(kVideoInterrupt, regs);
}

uint16_t get_cursor() {
    Regs regs;
    regs.ax = make_word(kVideoGetCursor, 0);
    regs.bx = make_word(video_state.page, 0);
    call_interrupt(kVideoInterrupt, regs);
    return make_word(high_byte(regs.dx), low_byte(regs.dx));
}
