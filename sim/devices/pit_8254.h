// The 8253/8254 programmable interval timer at ports 40h-43h.
//
// Three counters driven by the 1.193182 MHz input clock. The counters are
// evaluated lazily from the virtual clock: a running counter only remembers
// the input clock period at which it held its initial count, and every read
// works out where it has got to since. Channel 0 drives IRQ 0 (the BIOS tick),
// channel 1 the DRAM refresh request, channel 2 the speaker; channel 2's gate
// comes from port 61h bit 0, the other two gates are tied high.
#pragma once

#include <cstdint>

#include "sim/port_device.h"
#include "sim/virtual_clock.h"

namespace sim {

constexpr uint16_t kPitChannel0Port = 0x40;
constexpr uint16_t kPitChannel1Port = 0x41;
constexpr uint16_t kPitChannel2Port = 0x42;
constexpr uint16_t kPitControlPort = 0x43;
constexpr uint8_t kPitChannelCount = 3;

// Control word fields (port 43h).
constexpr uint8_t kPitSelectShift = 6;  // bits 7-6: counter, 3 = read-back
constexpr uint8_t kPitSelectReadBack = 3;
constexpr uint8_t kPitAccessShift = 4;  // bits 5-4: 0 latch, 1 LSB, 2 MSB, 3 LSB+MSB
constexpr uint8_t kPitModeShift = 1;    // bits 3-1: mode 0-5 (6, 7 alias 2, 3)
constexpr uint8_t kPitBcdBit = 0x01;
// Read-back command (8254): bit 5 = 0 latches counts, bit 4 = 0 latches
// status, bits 3-1 select counters 2, 1, 0.
constexpr uint8_t kPitReadBackNoCount = 0x20;
constexpr uint8_t kPitReadBackNoStatus = 0x10;
// Status byte: bit 7 OUT, bit 6 null count, bits 5-0 as in the control word.
constexpr uint8_t kPitStatusOutput = 0x80;
constexpr uint8_t kPitStatusNullCount = 0x40;

enum class PitAccess : uint8_t { Latch = 0, LowByte = 1, HighByte = 2, LowThenHigh = 3 };

// How the PC board wires the three counters: channel 0's output is IRQ 0,
// channel 1's requests the DRAM refresh, channel 2's drives the speaker.
constexpr uint8_t kTimerChannel = 0;
constexpr uint8_t kRefreshChannel = 1;
constexpr uint8_t kSpeakerChannel = 2;
constexpr uint8_t kRateGeneratorMode = 2;
constexpr uint8_t kSquareWaveMode = 3;

// Told when a counter's programming or gate changes, so that the machine can
// move the next IRQ 0 and re-evaluate the speaker.
class PitObserver {
public:
    virtual ~PitObserver() = default;
    virtual void on_pit_changed(uint8_t channel) = 0;
};

class Pit8254 final : public PortDevice {
public:
    explicit Pit8254(const VirtualClock& clock) : clock_(&clock) {}

    uint8_t read_port(uint16_t port) override;
    void write_port(uint16_t port, uint8_t value) override;

    void set_observer(PitObserver* observer) { observer_ = observer; }
    // Programs a counter as the BIOS does at power-on: control word for the
    // mode with LSB+MSB access, then the count (0 stands for 65536).
    void program(uint8_t channel, uint8_t mode, uint16_t count);
    void set_gate(uint8_t channel, bool level);

    // Inline: port 61h reads channel 2's output on every delay read, and a
    // channel that is not counting needs no look at the clock.
    bool output(uint8_t channel) const {
        if (output_steady(channel)) return channels_[channel].mode != 0;
        return output_at(channels_[channel], tick_now());
    }
    // True while the output cannot change until the counter is written or
    // its gate moves (no count, or not counting).
    bool output_steady(uint8_t channel) const {
        const Channel& ch = channels_[channel];
        return !ch.loaded || !ch.counting;
    }
    uint8_t mode(uint8_t channel) const { return channels_[channel].mode; }
    bool has_count(uint8_t channel) const { return channels_[channel].loaded; }
    // The count the counting element holds now (what an unlatched read sees).
    uint16_t current_count(uint8_t channel) const;
    // Virtual time of the first rising edge of the counter's output strictly
    // after `after_ps`, or UINT64_MAX when the output will not rise by itself.
    uint64_t next_output_rise_ps(uint8_t channel, uint64_t after_ps) const;

private:
    struct Channel {
        uint8_t mode = 0;
        PitAccess access = PitAccess::LowThenHigh;
        bool bcd = false;
        bool gate = true;
        uint32_t reload = 0x10000;  // initial count, 1 to 65536 (10000 in BCD)
        bool loaded = false;        // a count was written after the control word
        bool counting = false;
        uint64_t start_tick = 0;  // input period at which the count equalled reload
        uint32_t held = 0;        // the count while not counting
        bool write_high_next = false;
        uint8_t written_low = 0;
        bool read_high_next = false;
        bool count_latched = false;
        uint16_t latched_count = 0;
        bool status_latched = false;
        uint8_t latched_status = 0;
    };

    uint64_t tick_now() const { return clock_->pit_ticks(); }
    uint32_t count_at(const Channel& ch, uint64_t tick) const;
    bool output_at(const Channel& ch, uint64_t tick) const;
    uint16_t count_register(const Channel& ch, uint32_t count) const;
    void write_control(uint8_t value);
    void write_count_byte(uint8_t channel, uint8_t value);
    void load_count(uint8_t channel, uint16_t raw);
    void start_counting(Channel& ch);
    uint8_t status_byte(const Channel& ch) const;
    void notify(uint8_t channel) {
        if (observer_ != nullptr) observer_->on_pit_changed(channel);
    }

    const VirtualClock* clock_ = nullptr;
    PitObserver* observer_ = nullptr;
    Channel channels_[kPitChannelCount]{};
};

}  // namespace sim
