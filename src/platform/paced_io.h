// Port accesses followed by a minimal pause: the I/O recovery time the PC
// bus needs between back-to-back accesses to the timer, the system control
// port and a parallel port's registers.
#pragma once

#include <stdint.h>

#include "platform/pc.h"

inline void outb_paced(uint16_t port, uint8_t value) {
    outb(port, value);
    minimal_pause();
}

inline uint8_t inb_paced(uint16_t port) {
    const uint8_t value = inb(port);
    minimal_pause();
    return value;
}
