/*
 * Builds the port's value from the latched writable bits, a refresh bit derived from the clock and
 * a timer output; writes drive the timer's gate and count beeps.
 */
#include "sim/core/system_control_port.h"

namespace sim {

bool SystemControlPort::refresh_toggle() {
    const uint64_t now = clock_->now_ps();
    // Polls before the next flip reuse the kept level. Period 5 is odd, so the bit reads high
    // until the tick where period 6 starts.
    if (now >= refresh_flip_ps_) {
        const uint64_t period = VirtualClock::pit_ticks_at(now) / kRefreshPeriodPitTicks;
        refresh_level_ = (period & 1) != 0;
        refresh_flip_ps_ = VirtualClock::time_of_pit_tick((period + 1) * kRefreshPeriodPitTicks);
    }
    return refresh_level_;
}

uint8_t SystemControlPort::read_port(uint16_t /*port*/) {
    uint8_t value = latch_ & kPort61WritableBits;
    if (refresh_toggle()) value |= kPort61RefreshToggle;
    if (pit_->output(kSpeakerChannel)) value |= kPort61Timer2Output;
    return value;
}

void SystemControlPort::write_port(uint16_t /*port*/, uint8_t value) {
    latch_ = value & kPort61WritableBits;
    pit_->set_gate(kSpeakerChannel, (latch_ & kPort61Timer2Gate) != 0);
    update_speaker();
}

bool SystemControlPort::speaker_sounding() const {
    return (latch_ & kPort61Timer2Gate) != 0 && (latch_ & kPort61SpeakerData) != 0 &&
           pit_->has_count(kSpeakerChannel) && pit_->mode(kSpeakerChannel) == kSquareWaveMode;
}

void SystemControlPort::update_speaker() {
    const bool now_sounding = speaker_sounding();
    // Only a change from silent to sounding counts, so rewriting the same bits during a tone adds
    // no beep.
    if (now_sounding && !sounding_) ++beep_count_;
    sounding_ = now_sounding;
}

}  // namespace sim
