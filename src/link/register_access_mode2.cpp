// The fast register exchange of link mode 2 (Type II adaptors): no delay
// reads at all; a repeated control write is the only pacing.
#include "link/adaptor_link.h"
#include "link/link_control.h"
#include "platform/pc.h"

// Interrupts stay off for the whole exchange, because the register number and the value share the
// data port and must meet the right control writes. Restoring the saved state, not simply
// enabling, keeps them off for a caller that had already disabled them.
void write_register_mode2(uint8_t reg, uint8_t value) {
    const uint8_t saved = save_interrupts();
    interrupts_off();
    outb(adaptor_link.data_port, reg);
    outb(adaptor_link.control_port, kControlWriteSelect);
    outb(adaptor_link.control_port, kControlWriteSelectLatch);
    outb(adaptor_link.control_port, kControlWriteSelectLatch);
    // The value may replace the register number only now, after the select latch writes.
    outb(adaptor_link.data_port, value);
    outb(adaptor_link.control_port, kControlDataStrobe);
    outb(adaptor_link.control_port, kControlRest);
    restore_interrupts(saved);
}

uint8_t read_register_mode2(uint8_t reg) {
    const uint8_t saved = save_interrupts();
    interrupts_off();
    outb(adaptor_link.data_port, reg);
    outb(adaptor_link.control_port, kControlReadSelect);
    outb(adaptor_link.control_port, kControlReadSelectLatch);
    outb(adaptor_link.control_port, kControlReadSelectLatch);
    // The byte comes in two status reads with the data strobe between them, so their order matters
    // to assemble_mode2_byte.
    const uint8_t first = inb(adaptor_link.status_port);
    outb(adaptor_link.control_port, kControlDataStrobe);
    outb(adaptor_link.control_port, kControlRest);
    outb(adaptor_link.control_port, kControlRest);
    const uint8_t second = inb(adaptor_link.status_port);
    restore_interrupts(saved);
    return assemble_mode2_byte(first, second);
}
