// Port 61h, system control port B: the gate of timer channel 2 and the
// speaker data line, with the channel 2 output and the refresh toggle read
// back. On an XT this is the 8255's port B; the bits used here match.
#pragma once

#include <cstdint>

#include "sim/devices/pit_8254.h"
#include "sim/port_device.h"
#include "sim/virtual_clock.h"

namespace sim {

constexpr uint16_t kSystemControlPort = 0x61;
constexpr uint8_t kPort61Timer2Gate = 0x01;     // write/read: channel 2 gate
constexpr uint8_t kPort61SpeakerData = 0x02;    // write/read: speaker follows channel 2
constexpr uint8_t kPort61WritableBits = 0x0F;   // bits 2-3: parity/channel check enables
constexpr uint8_t kPort61RefreshToggle = 0x10;  // read: flips with every refresh request
constexpr uint8_t kPort61Timer2Output = 0x20;   // read: channel 2 output line
// The refresh request comes every 18 input clocks (about 15 us) from channel 1.
constexpr uint64_t kRefreshPeriodPitTicks = 18;

class SystemControlPort final : public PortDevice {
public:
    SystemControlPort(const VirtualClock& clock, Pit8254& pit) : clock_(&clock), pit_(&pit) {}

    uint8_t read_port(uint16_t port) override;
    void write_port(uint16_t port, uint8_t value) override;
    // Reading the port has no side effect (the adaptor link's delay reads).
    bool reads_change_nothing(uint16_t /*port*/) const override { return true; }

    // A tone reaches the speaker: channel 2 is a loaded square wave, its gate
    // is open and the speaker data line lets it through.
    bool speaker_sounding() const;
    uint64_t beep_count() const { return beep_count_; }
    // Re-evaluates the speaker (and what a read of the port gives) after
    // channel 2 was reprogrammed or its gate changed.
    void update_speaker();

private:
    // The port's value worked out from the clock; out of line, so that a
    // read within the held stretch returns without any register saves.
    __attribute__((noinline)) uint8_t value_at(uint64_t now);

    const VirtualClock* clock_ = nullptr;
    Pit8254* pit_ = nullptr;
    uint8_t latch_ = 0;
    bool sounding_ = false;
    uint64_t beep_count_ = 0;
    // The adaptor link reads this port for every pause, a dozen times within
    // one 15 us refresh period: a read keeps its value with the time until
    // which it holds (virtual time never runs backwards); 0 = worked out anew.
    uint8_t held_value_ = 0;
    uint64_t value_holds_until_ps_ = 0;
};

}  // namespace sim
