// What the diagnostics tests share: a port log that knows whether the wait
// screen was up at each access, decoders that read register writes, block
// writes and controller set-ups back out of it, and a simulated PC with the
// adaptor found on it for the operation tests.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "diagnostics/test_verdicts.h"
#include "eeprom/adaptor_record.h"
#include "link/adaptor_link.h"
#include "link/unit_detection.h"
#include "netdetect/network_info.h"
#include "platform/sim_pc.h"
#include "sim/adaptor/adaptor.h"
#include "sim/machine.h"
#include "sim/simulated_pc.h"
#include "support/builtin_machine.h"
#include "support/port_trace.h"
#include "survey/port_census.h"

namespace diagnostics_test {

using test_support::register_writes;
using ControllerWrite = test_support::RegisterWrite;

constexpr uint16_t kDelayPort = 0x61;

struct PortAccess {
    bool out = false;
    uint16_t port = 0;
    uint8_t value = 0;
    bool interrupts_on = false;   // the processor's flag during the access
    bool wait_screen_up = false;  // "Testing Pocket Network Adaptor" on row 7
    uint32_t tick = 0;            // the BIOS tick count at the access
};

// True while the wait screen's first line stands at row 7, column 25.
inline bool wait_screen_shown(const sim::Machine& machine) {
    static const char kLine[] = "Testing Pocket Network Adaptor";
    const uint8_t* memory = machine.memory();
    const uint32_t base = memory[0x449] == 7 ? 0xB0000u : 0xB8000u;
    for (int i = 0; kLine[i] != 0; ++i) {
        if (memory[base + 2 * (7 * 80 + 25 + i)] != static_cast<uint8_t>(kLine[i])) return false;
    }
    return true;
}

// Every port access from its construction on; a log that keeps only what
// happened while the wait screen was up and only the writes stays small
// over a whole run.
class PortLog : public sim::PortTracer {
public:
    enum class Keep : uint8_t { Everything, WritesUnderWaitScreen };
    explicit PortLog(sim::Machine& machine, Keep keep = Keep::Everything)
        : machine_(machine), keep_(keep) {
        machine_.set_port_tracer(this);
    }
    ~PortLog() override { machine_.set_port_tracer(nullptr); }
    PortLog(const PortLog&) = delete;
    PortLog& operator=(const PortLog&) = delete;

    void on_port_access(uint64_t, bool is_output, uint16_t port, uint8_t value) override {
        const bool shown = wait_screen_shown(machine_);
        if (keep_ == Keep::WritesUnderWaitScreen) {
            if (shown && first_tick_ < 0) first_tick_ = machine_.tick_count();
            if (shown) last_tick_ = machine_.tick_count();
            if (!shown || !is_output) return;
        }
        accesses.push_back({is_output, port, value, machine_.interrupt_flag().enabled(), shown,
                            machine_.tick_count()});
    }
    // Timer ticks from the first to the last access under the wait screen.
    int64_t wait_screen_ticks() const { return first_tick_ < 0 ? 0 : last_tick_ - first_tick_; }
    // The accesses made while the wait screen was up: the record check and
    // the test run of menu item 2.
    std::vector<PortAccess> during_wait_screen() const {
        std::vector<PortAccess> out;
        for (const PortAccess& a : accesses) {
            if (a.wait_screen_up) out.push_back(a);
        }
        return out;
    }

    std::vector<PortAccess> accesses;

private:
    sim::Machine& machine_;
    Keep keep_;
    int64_t first_tick_ = -1;
    int64_t last_tick_ = -1;
};

// Where each init_controller starts: its reset writes control 18h and then,
// unlike the detection's reset (18h then 19h), goes straight back to 1Bh.
inline std::vector<size_t> controller_set_ups(const std::vector<PortAccess>& trace, uint16_t base) {
    std::vector<size_t> starts;
    const uint16_t control = static_cast<uint16_t>(base + 2);
    for (size_t i = 0; i < trace.size(); ++i) {
        if (!trace[i].out || trace[i].port != control || trace[i].value != 0x18) continue;
        for (size_t k = i + 1; k < trace.size(); ++k) {
            if (!trace[k].out || trace[k].port != control) continue;
            if (trace[k].value == 0x1B) starts.push_back(i);
            break;
        }
    }
    return starts;
}

// The register writes of one init_controller with `station` in PAR0-PAR5.
inline std::vector<ControllerWrite> set_up_writes(const uint8_t* station) {
    std::vector<ControllerWrite> w = {
        {0x00, 0x21}, {0x0E, 0x40}, {0x0A, 0x00}, {0x0B, 0x00}, {0x0C, 0x00}, {0x0D, 0x02},
        {0x01, 0x26}, {0x03, 0x26}, {0x02, 0x40}, {0x00, 0x61}, {0x07, 0x27}, {0x00, 0x21},
        {0x04, 0x20}, {0x07, 0xFF}, {0x0F, 0x00}, {0x00, 0x61},
    };
    for (uint8_t i = 0; i < 6; ++i) w.push_back({static_cast<uint8_t>(1 + i), station[i]});
    for (const ControllerWrite& r :
         {ControllerWrite{0x00, 0x21}, ControllerWrite{0x00, 0x22}, ControllerWrite{0x0D, 0x00}}) {
        w.push_back(r);
    }
    return w;
}

// The bytes strobed into the adaptor's mode latch (control 13h or 03h), each
// with the index of its strobe.
struct ModeStrobe {
    size_t index = 0;
    uint8_t value = 0;
};
inline std::vector<ModeStrobe> mode_strobes(const std::vector<PortAccess>& trace, uint16_t base,
                                            size_t from = 0) {
    std::vector<ModeStrobe> strobes;
    uint8_t data = 0;
    for (size_t i = from; i < trace.size(); ++i) {
        const PortAccess& access = trace[i];
        if (!access.out) continue;
        if (access.port == base) data = access.value;
        if (access.port == base + 2 && (access.value == 0x13 || access.value == 0x03)) {
            strobes.push_back({i, data});
        }
    }
    return strobes;
}

// The control value written right after the access at `index` on `control`.
inline int next_control_write(const std::vector<PortAccess>& trace, size_t index,
                              uint16_t control) {
    for (size_t i = index + 1; i < trace.size(); ++i) {
        if (trace[i].out && trace[i].port == control) return trace[i].value;
    }
    return -1;
}

inline size_t count_writes_of(const std::vector<PortAccess>& trace, uint16_t port, uint8_t value) {
    size_t n = 0;
    for (const PortAccess& a : trace) n += (a.out && a.port == port && a.value == value);
    return n;
}

using test_support::preset;

// A simulated PC with the system attached, the ports counted, the link
// calibrated and the adaptor found, as menu item 2 leaves it before the
// test run; no network software is taken to be loaded.
class AdaptorBench {
public:
    explicit AdaptorBench(const sim::MachineConfig& config) : pc_(sim::build_simulated_pc(config)) {
        if (!pc_) throw std::runtime_error("machine description cannot be built");
        sim_pc::attach_machine(pc_.get());
        network_info = NetworkInfo{};
        test_verdicts = TestVerdicts{};
        take_port_census();
        calibrate_io_delay();
        found = detect_unit();
    }
    ~AdaptorBench() { sim_pc::attach_machine(nullptr); }
    AdaptorBench(const AdaptorBench&) = delete;
    AdaptorBench& operator=(const AdaptorBench&) = delete;

    sim::Machine& machine() { return pc_->machine; }
    sim::Adaptor& model() { return *pc_->adaptor_model; }
    sim::SimulatedPc& pc() { return *pc_; }
    uint16_t base() const { return adaptor_link.unit_base; }

    uint8_t found = 0;

private:
    std::unique_ptr<sim::SimulatedPc> pc_;
};

}  // namespace diagnostics_test
