// Clearing the whole screen through the BIOS.
#include "console/console.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"

// Scrolling the window rows 0 to 24, columns 0 to 79 up by 0 lines blanks
// it: every cell becomes a space in the given attribute.
void clear_screen(ColourIndex colour) {
    Regs regs;
    regs.ax = kVideoScrollUpWholeWindow;
    regs.bx = make_word(attribute_of(colour), 0);
    regs.cx = 0x0000;
    regs.dx = kScreenLowerRight;
    call_interrupt(kVideoInterrupt, regs);
}
