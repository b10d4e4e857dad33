// The PS/2 system board holds its parallel port in compatible (output-only)
// or extended (bi-directional) mode in bit 7 of its option register, which
// is reachable only while the board's setup register opens system-board
// setup.
#include "survey/ps2_system_board.h"

#include "platform/pc.h"
#include "platform/pc_constants.h"

namespace {

uint8_t open_setup() {
    const uint8_t saved = inb(kPs2SetupPort);
    outb(kPs2SetupPort, static_cast<uint8_t>(saved & ~kPs2SetupClosedBit));
    return saved;
}

void close_setup(uint8_t saved) {
    outb(kPs2SetupPort, saved);
}

}  // namespace

uint8_t ps2_extended_mode_on() {
    const uint8_t saved = open_setup();
    const uint8_t option = inb(kPs2PortOptionPort);
    close_setup(saved);
    return (option & kPs2PortCompatibleBit) == 0 ? 1 : 0;
}

void enable_ps2_extended_mode() {
    const uint8_t saved = open_setup();
    outb(kPs2PortOptionPort,
         static_cast<uint8_t>(inb(kPs2PortOptionPort) & ~kPs2PortCompatibleBit));
    close_setup(saved);
}

void restore_ps2_compatible_mode() {
    const uint8_t saved = open_setup();
    outb(kPs2PortOptionPort, static_cast<uint8_t>(inb(kPs2PortOptionPort) | kPs2PortCompatibleBit));
    close_setup(saved);
}
