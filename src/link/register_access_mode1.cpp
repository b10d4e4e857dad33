// The paced register exchange of link mode 1 (Type I adaptors).
//
// Each control phase is held for four delay reads so that the adaptor's
// decoder sees it settle, whatever the processor's speed. Three slots on the
// path from the register select to the data are trimmed by the start-up
// calibration; everything else is fixed.
#include "link/adaptor_link.h"
#include "link/link_control.h"
#include "platform/pc.h"

namespace {

const uint8_t kPhaseDelayReads = 4;
// After the exchange, with interrupts allowed again: lets the controller
// finish the access before the next select.
const uint8_t kTrailingDelayReads = 8;

// Slot A: between the latched write select and the value on the data lines.
void slot_a() {
    switch (adaptor_link.io_delay) {
        case IoDelayLevel::Long:
            delay_reads(2);
            break;
        case IoDelayLevel::Medium:
            delay_reads(1);
            minimal_pause();
            break;
        case IoDelayLevel::Short:
            break;
    }
}

// Slot B: between the first latched read select and the strobe that
// starts the controller's read.
void slot_b() {
    switch (adaptor_link.io_delay) {
        case IoDelayLevel::Long:
            delay_reads(2);
            break;
        case IoDelayLevel::Medium:
            minimal_pauses(2);
            break;
        case IoDelayLevel::Short:
            break;
    }
}

// Slot C: between the second latched read select and the first status read.
void slot_c() {
    if (adaptor_link.io_delay != IoDelayLevel::Short) delay_reads(1);
}

void hold_control(uint8_t value) {
    outb(adaptor_link.control_port, value);
    delay_reads(kPhaseDelayReads);
}

}  // namespace

void write_register_mode1(uint8_t reg, uint8_t value) {
    const uint8_t saved = save_interrupts();
    interrupts_off();
    outb(adaptor_link.data_port, reg);
    hold_control(kControlWriteSelect);
    outb(adaptor_link.control_port, kControlWriteSelectLatch);
    slot_a();
    outb(adaptor_link.data_port, value);
    hold_control(kControlDataStrobe);
    outb(adaptor_link.control_port, kControlRest);
    restore_interrupts(saved);
    delay_reads(kTrailingDelayReads);
}

uint8_t read_register_mode1(uint8_t reg) {
    const uint8_t saved = save_interrupts();
    interrupts_off();
    // The register number stays on the data lines for the whole read.
    outb(adaptor_link.data_port, reg);
    // First select and strobe: the controller fetches the register.
    hold_control(kControlReadSelect);
    outb(adaptor_link.control_port, kControlReadSelectLatch);
    slot_b();
    hold_control(kControlDataStrobe);
    hold_control(kControlRest);
    // Second select: the adaptor presents the low half on the status lines.
    hold_control(kControlReadSelect);
    outb(adaptor_link.control_port, kControlReadSelectLatch);
    slot_c();
    const uint8_t first = inb(adaptor_link.status_port);
    // The strobe switches the status lines to the high half.
    hold_control(kControlDataStrobe);
    outb(adaptor_link.control_port, kControlRest);
    const uint8_t second = inb(adaptor_link.status_port);
    restore_interrupts(saved);
    delay_reads(kTrailingDelayReads);
    return assemble_mode1_byte(first, second);
}
