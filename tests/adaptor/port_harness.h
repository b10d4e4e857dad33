// A stand-in for the PC's parallel port, for driving the adaptor model
// before the machine exists: the data latch, the control latch, status reads
// with BUSY inverted, data reads that see the adaptor's pull while the port
// has turned its data lines to inputs, and one microsecond of virtual time
// for every access, as an ISA bus cycle takes.
#pragma once

#include <cstdint>

#include "sim/adaptor/adaptor.h"
#include "sim/machine_config.h"
#include "sim/virtual_clock.h"

namespace adaptor_test {

constexpr uint64_t kBusCyclePs = sim::kPicosecondsPerMicrosecond;

// The three registers of a PC parallel port as the PC side reaches them,
// with the port-61h delay reads and a plain wait.
class PcPort {
public:
    virtual ~PcPort() = default;
    virtual void out_data(uint8_t value) = 0;
    virtual void out_control(uint8_t value) = 0;
    virtual uint8_t in_status() = 0;
    virtual uint8_t in_data() = 0;
    virtual void delay_reads(int count) = 0;
    virtual void wait_us(uint64_t us) = 0;
    // A jump to the next instruction: a few processor clocks.
    void pause() {}
};

struct PortHarness : PcPort {
    explicit PortHarness(const sim::AdaptorConfig& config = sim::AdaptorConfig{},
                         bool plug_in = true)
        : adaptor(config, clock) {
        if (plug_in) plug();
    }

    void plug() { adaptor.connected(data_latch, control_latch); }
    void unplug() { adaptor.disconnected(); }

    void out_data(uint8_t value) override {
        clock.advance_ps(kBusCyclePs);
        data_latch = value;
        adaptor.data_latch_written(value);
    }
    void out_control(uint8_t value) override {
        clock.advance_ps(kBusCyclePs);
        control_latch = value;
        adaptor.control_written(value);
    }
    uint8_t in_status() override {
        clock.advance_ps(kBusCyclePs);
        const uint8_t lines = adaptor.status_lines();
        return static_cast<uint8_t>(((lines & 0xF8) ^ 0x80) | 0x07);
    }
    uint8_t in_data() override {
        clock.advance_ps(kBusCyclePs);
        const bool inputs = input_mask != 0 && (control_latch & input_mask) == input_value;
        if (inputs) return adaptor.data_lines_pulled();
        if (open_collector) return static_cast<uint8_t>(data_latch & adaptor.data_lines_pulled());
        return data_latch;
    }
    // Reads of port 61h: bus time only.
    void delay_reads(int count) override {
        clock.advance_ps(kBusCyclePs * static_cast<uint64_t>(count));
    }
    void wait_us(uint64_t us) override { clock.advance_ps(us * sim::kPicosecondsPerMicrosecond); }

    sim::VirtualClock clock;
    sim::Adaptor adaptor;
    uint8_t data_latch = 0x00;
    uint8_t control_latch = 0x0C;
    // The direction rule of the port (the default machine's: bit 5 set).
    uint8_t input_mask = 0x20;
    uint8_t input_value = 0x20;
    bool open_collector = false;
};

}  // namespace adaptor_test
