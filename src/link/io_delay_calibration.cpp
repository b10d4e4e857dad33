// Start-up calibration of the mode-1 delay slots against PIT channel 0.
#include "link/adaptor_link.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"

namespace {

const uint8_t kMeasuredDelayReads = 4;
// Counter steps that four delay reads take, at the level boundaries: up to
// 28 (1Ch) the machine is fast and gets the Long slots, 29 to 36 Medium,
// from 37 (25h) on it is slow enough to need no extra delay (Short).
const uint16_t kLongestLongCount = 28;
const uint16_t kLongestMediumCount = 36;

}  // namespace

uint16_t read_pit_counter() {
    outb(kPitCommandPort, kPitLatchChannel0);
    const uint8_t low = inb(kPitChannel0Port);
    const uint8_t high = inb(kPitChannel0Port);
    return make_word(high, low);
}

IoDelayLevel::Value io_delay_level_for(uint16_t d) {
    if (d <= kLongestLongCount) return IoDelayLevel::Long;
    if (d <= kLongestMediumCount) return IoDelayLevel::Medium;
    return IoDelayLevel::Short;
}

void calibrate_io_delay() {
    reset_adaptor_link();
    // The interrupt flag is kept as found: the BIOS tick may run, and a
    // reload between the readings only ever makes the difference large.
    // The readings t0 and t1 around the delay reads come from one timed
    // sequence: compiled code between them would add its own clocks, which
    // differ from compiler to compiler, to a count of bus cycles.
    const uint8_t saved = save_interrupts();
    const uint16_t d = pit_counts_across_delay_reads(kMeasuredDelayReads);
    restore_interrupts(saved);
    adaptor_link.io_delay = io_delay_level_for(d);
}
