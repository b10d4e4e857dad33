// Port traces for the system's operation tests: a recorder of every port
// access with the interrupt flag at that moment, and a decoder that reads
// controller register writes back out of a trace as the adaptor sees them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/machine.h"

namespace test_support {

struct PortAccess {
    uint64_t time_ps = 0;
    bool out = false;
    uint16_t port = 0;
    uint8_t value = 0;
    bool interrupts_on = false;  // the processor's flag during the access

    // Accesses compare by kind, port and value; time and flag are checked
    // where a test means them.
    bool operator==(const PortAccess& other) const {
        return out == other.out && port == other.port && value == other.value;
    }
};

class TraceRecorder : public sim::PortTracer {
public:
    explicit TraceRecorder(sim::Machine& machine) : machine_(machine) {}
    void on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) override {
        accesses.push_back({time_ps, is_output, port, value, machine_.interrupt_flag().enabled()});
    }
    std::vector<PortAccess> accesses;

private:
    sim::Machine& machine_;
};

// A controller register write as the adaptor sees it: the register number on
// the data lines at the write select (control 1Dh), the value on them at the
// data strobe (control 1Ah).
struct RegisterWrite {
    uint8_t reg = 0;
    uint8_t value = 0;
    bool operator==(const RegisterWrite& other) const {
        return reg == other.reg && value == other.value;
    }
};

// Every register write in accesses [from, to) of a trace on the port at
// `base`. A read select (15h) between select and strobe cancels the write.
// Works on any access record with `out`, `port` and `value`.
template <class Access>
std::vector<RegisterWrite> register_writes(const std::vector<Access>& trace, uint16_t base,
                                           size_t from = 0, size_t to = SIZE_MAX) {
    constexpr uint8_t kWriteSelect = 0x1D;
    constexpr uint8_t kDataStrobe = 0x1A;
    constexpr uint8_t kReadSelect = 0x15;
    std::vector<RegisterWrite> writes;
    uint8_t data = 0;
    bool selected = false;
    RegisterWrite current;
    for (size_t i = from; i < trace.size() && i < to; ++i) {
        const Access& access = trace[i];
        if (!access.out) continue;
        if (access.port == base) data = access.value;
        if (access.port != base + 2) continue;
        if (access.value == kWriteSelect) {
            selected = true;
            current.reg = data;
        } else if (access.value == kDataStrobe && selected) {
            current.value = data;
            writes.push_back(current);
            selected = false;
        } else if (access.value == kReadSelect) {
            selected = false;
        }
    }
    return writes;
}

}  // namespace test_support
