/*
 * Busy-waits that pace the link's port accesses by loop count.
 */
#include "link/link_delays.h"

#include "platform/pc.h"
#include "platform/pc_constants.h"

// Zero returns without a read.
void delay_reads(uint8_t count) {
    for (uint8_t i = 0; i < count; ++i) (void)inb(kSystemControlPort);
}

void minimal_pauses(uint8_t count) {
    for (uint8_t i = 0; i < count; ++i) minimal_pause();
}
