// Waiting on the BIOS timer tick.
#include "console/console.h"
#include "console/console_hardware.h"
#include "platform/pc.h"

// The tick count at 0040:006C advances about 18.2 times a second from the
// timer interrupt. The first change can come at any moment, so a count of n
// lasts between n - 1 and n ticks. A count of 0 waits 65536 changes.
void wait_ticks(uint16_t count) {
    do {
        const uint16_t seen = peek_word(kBiosDataSegment, kBdaTimerTicks);
        while (peek_word(kBiosDataSegment, kBdaTimerTicks) == seen) {
        }
        --count;
    } while (count != 0);
}
