#include "sim/devices/system_control_port.h"

namespace sim {

uint8_t SystemControlPort::read_port(uint16_t /*port*/) {
    const uint64_t now = clock_->now_ps();
    if (now < value_holds_until_ps_) return held_value_;
    return value_at(now);
}

uint8_t SystemControlPort::value_at(uint64_t now) {
    const uint64_t period = VirtualClock::pit_ticks_at(now) / kRefreshPeriodPitTicks;
    uint8_t value = latch_ & kPort61WritableBits;
    if ((period & 1) != 0) value |= kPort61RefreshToggle;
    if (pit_->output(kSpeakerChannel)) value |= kPort61Timer2Output;
    // A channel 2 that is not counting holds its output, so the value stands
    // until the refresh toggle next flips (or the latch or channel 2 change).
    if (pit_->output_steady(kSpeakerChannel)) {
        held_value_ = value;
        value_holds_until_ps_ =
            VirtualClock::time_of_pit_tick((period + 1) * kRefreshPeriodPitTicks);
    }
    return value;
}

void SystemControlPort::write_port(uint16_t /*port*/, uint8_t value) {
    latch_ = value & kPort61WritableBits;
    value_holds_until_ps_ = 0;
    pit_->set_gate(kSpeakerChannel, (latch_ & kPort61Timer2Gate) != 0);
    update_speaker();
}

bool SystemControlPort::speaker_sounding() const {
    return (latch_ & kPort61Timer2Gate) != 0 && (latch_ & kPort61SpeakerData) != 0 &&
           pit_->has_count(kSpeakerChannel) && pit_->mode(kSpeakerChannel) == kSquareWaveMode;
}

void SystemControlPort::update_speaker() {
    value_holds_until_ps_ = 0;
    const bool now_sounding = speaker_sounding();
    if (now_sounding && !sounding_) ++beep_count_;
    sounding_ = now_sounding;
}

}  // namespace sim
