// Waiting on the BIOS timer tick.
#include "console/console.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"

// The tick count at 0040:006C advances about 18.2 times a second from the
// timer interrupt. Each changed value read becomes the one the next wait
// compares against, so no tick between two waits goes uncounted. The first
// change can come at any moment, so a count of n lasts between n - 1 and n
// ticks. A count of 0 waits 65536 changes.
void wait_ticks(uint16_t count) {
    uint16_t seen = peek_word(kBiosDataSegment, kBdaTimerTicks);
    do {
        uint16_t now = seen;
        while (now == seen) now = peek_word(kBiosDataSegment, kBdaTimerTicks);
        seen = now;
        --count;
    } while (count != 0);
}
