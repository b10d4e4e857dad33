// The wait after WRITE and ERAL, during which the EEPROM programs itself.
//
// The 500 short delays are a processor loop: on an 8088 they last about a
// quarter of a second, on a fast 486 a few milliseconds, less than the
// 93C46's programming cycle, after which the next instruction would be
// ignored and the record would not verify. So the loop runs in full and the
// wait then goes on until PIT channel 0, which counts whatever the interrupt
// flag says, has stepped through the longest cycle since the wait began.
#include "eeprom/serial_eeprom.h"
#include "link/adaptor_link.h"

namespace {

// Steps of the down-counter since `last`, which is moved on to the count
// read now. The BIOS reload is 65536, so the difference modulo 65536 holds
// across a reload as long as the looks come less than one period apart.
uint16_t counter_steps_since(uint16_t& last) {
    const uint16_t now = read_pit_counter();
    const uint16_t steps = static_cast<uint16_t>(last - now);
    last = now;
    return steps;
}

}  // namespace

void eeprom_write_wait() {
    uint32_t elapsed = 0;
    uint16_t last = read_pit_counter();
    for (uint16_t i = 1; i <= kWriteWaitShortDelays; ++i) {
        eeprom_short_delay();
        if (i % kShortDelaysPerCounterLook == 0) elapsed += counter_steps_since(last);
    }
    while (elapsed < kProgrammingCycleFloorCounts) elapsed += counter_steps_since(last);
}
