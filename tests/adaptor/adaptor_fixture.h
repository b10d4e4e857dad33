// What the adaptor model's tests stand on: the adaptor on a whole simulated
// PC, plugged into the machine's parallel port (sim::ParallelPort), with the
// system's link attached to that port, so that every exchange the utility
// makes runs through src/link, src/diagnostics and src/eeprom exactly as the
// utility runs it. Below that, a small pin-level driver on the same port for
// what the utility never sends: bare strobes, transfers cut short, the
// EEPROM's ERASE and WRAL, its ready line polled, random traffic.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "link/adaptor_link.h"
#include "sim/adaptor/adaptor.h"
#include "sim/simulated_pc.h"
#include "support/port_trace.h"

namespace adaptor_test {

using test_support::PortAccess;

// LPT1 of the default machine, where its adaptor is plugged in.
constexpr uint16_t kAdaptorPort = 0x378;
constexpr uint16_t kStatusPort = kAdaptorPort + 1;
constexpr uint16_t kControlPort = kAdaptorPort + 2;

// The station address the controller is set up with and the loopback frame
// is addressed to and from (the default record's).
constexpr uint8_t kStation[kStationAddressBytes] = {0x00, 0x54, 0x56, 0x11, 0x52, 0x03};

// The default built-in machine with `adaptor` on its LPT1.
sim::MachineConfig machine_with(const sim::AdaptorConfig& adaptor);

class AdaptorBench {
public:
    // The PC `machine` describes, the system attached to it, the link record
    // at its start values with the adaptor's port (the one adaptor.lpt names,
    // with or without an adaptor on it) and `mode` selected.
    explicit AdaptorBench(const sim::MachineConfig& machine,
                          LinkMode::Value mode = LinkMode::Mode1);
    explicit AdaptorBench(const sim::AdaptorConfig& adaptor = sim::AdaptorConfig(),
                          LinkMode::Value mode = LinkMode::Mode1)
        : AdaptorBench(machine_with(adaptor), mode) {}
    ~AdaptorBench();
    AdaptorBench(const AdaptorBench&) = delete;
    AdaptorBench& operator=(const AdaptorBench&) = delete;

    sim::SimulatedPc& pc() { return *pc_; }
    sim::Machine& machine() { return pc_->machine; }
    sim::Adaptor& adaptor() { return *pc_->adaptor_model; }

    // The cable, as the simulated PC pulls and plugs it.
    void unplug() { pc_->unplug_adaptor(); }
    void plug() { pc_->plug_adaptor(); }

    // Lets virtual time pass with the processor idle.
    void wait_us(uint64_t us);
    uint64_t now_ps() const { return pc_->machine.now_ps(); }

    // Every port access from now on, with its time; earlier ones dropped.
    void start_trace() { recorder_->accesses.clear(); }
    const std::vector<PortAccess>& trace() const { return recorder_->accesses; }

    // --- The pin-level driver: the port's three registers, one IN or OUT
    // each, for what the utility never sends ---
    void out_data(uint8_t value) { machine().out(kAdaptorPort, value); }
    void out_control(uint8_t value) { machine().out(kControlPort, value); }
    uint8_t in_status() { return machine().in(kStatusPort); }
    uint8_t in_data() { return machine().in(kAdaptorPort); }

    // The EEPROM's serial output as the PC sees it with the chip selected
    // and the clock low: high when the chip is ready (a programming cycle
    // has ended), low while it is busy. Leaves the chip deselected.
    bool eeprom_ready();
    // Microseconds from now until the EEPROM reads ready, looked at every
    // 100 us.
    uint64_t us_until_eeprom_ready();
    // One instruction the utility never sends (ERASE, WRAL): chip selected,
    // the opening clock, then `bits` (start bit first) at the utility's own
    // pace, and chip select dropped, which starts a programming cycle.
    void eeprom_instruction(const std::vector<int>& bits);

private:
    std::unique_ptr<sim::SimulatedPc> pc_;
    std::unique_ptr<test_support::TraceRecorder> recorder_;
};

// The status reads of a trace on the adaptor's port, in order.
std::vector<uint8_t> status_reads(const std::vector<PortAccess>& trace);

}  // namespace adaptor_test
