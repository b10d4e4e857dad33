// The PS/2 system board holds its parallel port in compatible (output-only)
// or extended (bi-directional) mode in bit 7 of its option register, which
// is reachable only while the board's setup register opens system-board
// setup.
#include "link/unit_detection.h"
#include "platform/pc.h"

namespace {

const uint16_t kPortPs2Setup = 0x94;
const uint16_t kPortPs2Option = 0x102;
const uint8_t kSetupClosed = 0x80;     // bit 7 clear: system-board setup open
const uint8_t kPortCompatible = 0x80;  // bit 7 set: compatible mode

uint8_t open_setup() {
    const uint8_t saved = inb(kPortPs2Setup);
    outb(kPortPs2Setup, static_cast<uint8_t>(saved & ~kSetupClosed));
    return saved;
}

void close_setup(uint8_t saved) {
    outb(kPortPs2Setup, saved);
}

}  // namespace

uint8_t ps2_extended_mode_on() {
    const uint8_t saved = open_setup();
    const uint8_t option = inb(kPortPs2Option);
    close_setup(saved);
    return (option & kPortCompatible) == 0 ? 1 : 0;
}

void enable_ps2_extended_mode() {
    const uint8_t saved = open_setup();
    outb(kPortPs2Option, static_cast<uint8_t>(inb(kPortPs2Option) & ~kPortCompatible));
    close_setup(saved);
}

void restore_ps2_compatible_mode() {
    const uint8_t saved = open_setup();
    outb(kPortPs2Option, static_cast<uint8_t>(inb(kPortPs2Option) | kPortCompatible));
    close_setup(saved);
}
