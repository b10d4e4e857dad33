// What the adaptor link tests share: a simulated PC the system runs on, a
// recorder of every port access with the interrupt flag at that moment, a
// scripted peripheral for exact status-line answers, and decoders that read
// register writes and mode-latch strobes back out of a port trace.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "link/adaptor_link.h"
#include "platform/sim_pc.h"
#include "sim/machine.h"
#include "sim/parallel/parallel_peripheral.h"
#include "sim/simulated_pc.h"
#include "support/builtin_machine.h"
#include "support/port_trace.h"

namespace link_test {

using test_support::PortAccess;
using test_support::register_writes;
using test_support::TraceRecorder;
using RegisterWriteSeen = test_support::RegisterWrite;

constexpr uint16_t kLpt1 = 0x378;
constexpr uint16_t kDelayPort = 0x61;

// Shorthands for expected traces.
inline PortAccess out(uint16_t port, uint8_t value) {
    return {0, true, port, value, false};
}
inline PortAccess in(uint16_t port, uint8_t value = 0) {
    return {0, false, port, value, false};
}

// Compares the kind, port and (for writes) value of each access; the values
// of reads are whatever the hardware answered and are not compared.
inline bool same_sequence(const std::vector<PortAccess>& actual,
                          const std::vector<PortAccess>& expected) {
    if (actual.size() != expected.size()) return false;
    for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i].out != expected[i].out || actual[i].port != expected[i].port) return false;
        if (actual[i].out && actual[i].value != expected[i].value) return false;
    }
    return true;
}

// Appends `count` delay reads to an expected trace.
inline void add_delay_reads(std::vector<PortAccess>& trace, int count) {
    for (int i = 0; i < count; ++i) trace.push_back(in(kDelayPort));
}

// Delay reads in the three adjustable slots of the mode-1 exchange at one
// level (Medium's minimal pauses are no port accesses).
struct SlotReads {
    IoDelayLevel::Value level;
    int slot_a;
    int slot_b;
    int slot_c;
};

inline const SlotReads& slot_reads(IoDelayLevel::Value level) {
    static const SlotReads table[] = {
        {IoDelayLevel::Long, 2, 2, 1},
        {IoDelayLevel::Medium, 1, 0, 1},
        {IoDelayLevel::Short, 0, 0, 0},
    };
    return table[static_cast<int>(level)];
}

// The expected accesses of one register exchange on the port at `base`.
inline void add_mode1_write(std::vector<PortAccess>& t, uint16_t base, uint8_t reg, uint8_t value,
                            IoDelayLevel::Value level = IoDelayLevel::Long) {
    const uint16_t control = static_cast<uint16_t>(base + 2);
    t.push_back(out(base, reg));
    t.push_back(out(control, 0x1D));
    add_delay_reads(t, 4);
    t.push_back(out(control, 0x1C));
    add_delay_reads(t, slot_reads(level).slot_a);
    t.push_back(out(base, value));
    t.push_back(out(control, 0x1A));
    add_delay_reads(t, 4);
    t.push_back(out(control, 0x1B));
    add_delay_reads(t, 8);
}

inline void add_mode1_read(std::vector<PortAccess>& t, uint16_t base, uint8_t reg,
                           IoDelayLevel::Value level = IoDelayLevel::Long) {
    const uint16_t status = static_cast<uint16_t>(base + 1);
    const uint16_t control = static_cast<uint16_t>(base + 2);
    t.push_back(out(base, reg));
    t.push_back(out(control, 0x15));
    add_delay_reads(t, 4);
    t.push_back(out(control, 0x14));
    add_delay_reads(t, slot_reads(level).slot_b);
    t.push_back(out(control, 0x1A));
    add_delay_reads(t, 4);
    t.push_back(out(control, 0x1B));
    add_delay_reads(t, 4);
    t.push_back(out(control, 0x15));
    add_delay_reads(t, 4);
    t.push_back(out(control, 0x14));
    add_delay_reads(t, slot_reads(level).slot_c);
    t.push_back(in(status));
    t.push_back(out(control, 0x1A));
    add_delay_reads(t, 4);
    t.push_back(out(control, 0x1B));
    t.push_back(in(status));
    add_delay_reads(t, 8);
}

inline void add_mode2_write(std::vector<PortAccess>& t, uint16_t base, uint8_t reg, uint8_t value) {
    const uint16_t control = static_cast<uint16_t>(base + 2);
    for (const PortAccess& a :
         {out(base, reg), out(control, 0x1D), out(control, 0x1C), out(control, 0x1C),
          out(base, value), out(control, 0x1A), out(control, 0x1B)}) {
        t.push_back(a);
    }
}

inline void add_mode2_read(std::vector<PortAccess>& t, uint16_t base, uint8_t reg) {
    const uint16_t status = static_cast<uint16_t>(base + 1);
    const uint16_t control = static_cast<uint16_t>(base + 2);
    for (const PortAccess& a :
         {out(base, reg), out(control, 0x15), out(control, 0x14), out(control, 0x14), in(status),
          out(control, 0x1A), out(control, 0x1B), out(control, 0x1B), in(status)}) {
        t.push_back(a);
    }
}

// The first access at or after `from` that matches `wanted` (value compared
// for writes only), or trace.size().
inline size_t find_access(const std::vector<PortAccess>& trace, const PortAccess& wanted,
                          size_t from = 0) {
    for (size_t i = from; i < trace.size(); ++i) {
        if (trace[i].out == wanted.out && trace[i].port == wanted.port &&
            (!wanted.out || trace[i].value == wanted.value)) {
            return i;
        }
    }
    return trace.size();
}

// The bytes strobed into the adaptor's mode latch (control 13h or 03h, the
// byte on the data lines at that moment).
inline std::vector<uint8_t> mode_bytes(const std::vector<PortAccess>& trace, uint16_t base) {
    std::vector<uint8_t> bytes;
    uint8_t data = 0;
    for (const PortAccess& access : trace) {
        if (!access.out) continue;
        if (access.port == base) data = access.value;
        if (access.port == base + 2 && (access.value == 0x13 || access.value == 0x03)) {
            bytes.push_back(data);
        }
    }
    return bytes;
}

inline size_t count_accesses(const std::vector<PortAccess>& trace, bool out, uint16_t port) {
    size_t n = 0;
    for (const PortAccess& access : trace) n += (access.out == out && access.port == port);
    return n;
}

inline size_t count_writes_of(const std::vector<PortAccess>& trace, uint16_t port, uint8_t value) {
    size_t n = 0;
    for (const PortAccess& access : trace) {
        n += (access.out && access.port == port && access.value == value);
    }
    return n;
}

// A peripheral that answers status reads from a script, one status-line
// level per read, and holds the last level when the script runs out. Levels
// are given as the status register shall read them (BUSY as read, bits 0-2
// ignored); the peripheral drives the lines that produce them.
class ScriptedPeripheral : public sim::ParallelPeripheral {
public:
    void data_latch_written(uint8_t) override {}
    void control_written(uint8_t) override {}
    uint8_t status_lines() override {
        if (!script.empty()) {
            hold = script.front();
            script.pop_front();
        }
        ++status_reads;
        return static_cast<uint8_t>((hold ^ 0x80) & 0xF8);
    }
    uint8_t data_lines_pulled() override {
        ++data_reads;
        if (!data_script.empty()) {
            pull = data_script.front();
            data_script.pop_front();
        }
        return pull;
    }

    // Appends the two status reads from which a link-mode-1 read assembles
    // `value`.
    void answer_mode1(uint8_t value) {
        script.push_back(halves_to_status(static_cast<uint8_t>(value & 0x0F)));
        script.push_back(halves_to_status(static_cast<uint8_t>(value >> 4)));
    }
    // Appends the two status reads from which a link-mode-2 read assembles
    // `value` (t7 s7 t5 t4 t3 s5 s4 s3).
    void answer_mode2(uint8_t value) {
        const uint8_t first = static_cast<uint8_t>(((value & 0x40) << 1) | ((value & 0x07) << 3));
        const uint8_t second = static_cast<uint8_t>(value & 0xB8);
        script.push_back(first);
        script.push_back(second);
    }

    std::deque<uint8_t> script;
    uint8_t hold = 0x7F;  // lines held still: what an idle port reads
    int status_reads = 0;
    // The data lines the peripheral pulls when the port reads them, read by
    // read; the last one holds.
    std::deque<uint8_t> data_script;
    uint8_t pull = 0xFF;
    int data_reads = 0;

private:
    // A half-byte on status bits 7, 5, 4, 3 (its bits 3, 2, 1, 0).
    static uint8_t halves_to_status(uint8_t half) {
        return static_cast<uint8_t>(((half & 0x08) << 4) | ((half & 0x07) << 3));
    }
};

// A simulated PC with the system attached to it, the link record at its start
// values and the parallel ports counted as at start-up.
struct LinkBench {
    explicit LinkBench(const sim::MachineConfig& config);
    ~LinkBench();

    sim::Machine& machine() { return pc->machine; }
    sim::ParallelPort& port(size_t index) { return *pc->lpt[index]; }
    // Starts recording every port access from now on, dropping earlier ones.
    void start_trace();
    std::vector<PortAccess>& trace() { return recorder->accesses; }

    std::unique_ptr<sim::SimulatedPc> pc;
    std::unique_ptr<TraceRecorder> recorder;
};

// The config of a named built-in machine.
using test_support::preset;

}  // namespace link_test
