// What the EEPROM tests share: a simulated PC the system's operations run
// against directly, with the adaptor link pointed at LPT1; a recorder of
// every port access with the interrupt flag at that moment; and a decoder
// that reads the Microwire instructions back out of a port trace, as the
// PC sent them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/adaptor_link.h"
#include "platform/sim_pc.h"
#include "sim/adaptor/adaptor.h"
#include "sim/machine.h"
#include "sim/simulated_pc.h"
#include "support/port_trace.h"

namespace eeprom_test {

using test_support::PortAccess;
using test_support::TraceRecorder;

constexpr uint16_t kLpt1 = 0x378;
constexpr uint16_t kStatusPort = kLpt1 + 1;
constexpr uint16_t kControlPort = kLpt1 + 2;
constexpr uint16_t kDelayPort = 0x61;

// Points the link record at the adaptor's port, as unit detection leaves it.
inline void use_lpt1(LinkMode::Value mode = LinkMode::Mode1) {
    reset_adaptor_link();
    adaptor_link.data_port = kLpt1;
    adaptor_link.status_port = kStatusPort;
    adaptor_link.control_port = kControlPort;
    adaptor_link.unit_base = kLpt1;
    select_link_mode(mode);
}

// A whole simulated PC with the system's services attached to it.
class EepromBench {
public:
    explicit EepromBench(const sim::MachineConfig& config)
        : pc_(sim::build_simulated_pc(config)), recorder_(pc_->machine) {
        sim_pc::attach_machine(pc_.get());
        use_lpt1(config.adaptor.link == 2 ? LinkMode::Mode2 : LinkMode::Mode1);
    }
    ~EepromBench() {
        pc_->machine.set_port_tracer(nullptr);
        sim_pc::attach_machine(nullptr);
    }

    sim::SimulatedPc& pc() { return *pc_; }
    sim::Machine& machine() { return pc_->machine; }
    sim::Adaptor& adaptor() { return *pc_->adaptor_model; }
    const sim::EepromWords& eeprom() { return adaptor().eeprom_words(); }

    // Records every port access from now on, dropping earlier ones.
    std::vector<PortAccess>& start_trace() {
        recorder_.accesses.clear();
        pc_->machine.set_port_tracer(&recorder_);
        return recorder_.accesses;
    }
    std::vector<PortAccess>& trace() { return recorder_.accesses; }

private:
    std::unique_ptr<sim::SimulatedPc> pc_;
    TraceRecorder recorder_;
};

inline sim::MachineConfig machine_with_eeprom(const sim::EepromWords& words) {
    sim::MachineConfig config;
    config.adaptor.eeprom = sim::EepromContents::Image;
    config.adaptor.eeprom_image = words;
    return config;
}

// One Microwire instruction as the PC clocked it: chip select high, then
// the data-in level at each clock (control 10h followed by 11h), until chip
// select goes low.
struct Instruction {
    std::string bits;       // the data-in levels, '0' or '1', one per clock
    uint16_t data = 0;      // WRITE: the sixteen data bits
    uint8_t address = 0;    // READ, WRITE: the six address bits
    char kind = '?';        // 'R' READ, 'W' WRITE, 'E' EWEN, 'D' EWDS, 'A' ERAL
    uint64_t start_ps = 0;  // the clock of the start bit
    uint64_t end_ps = 0;    // chip select taken low
};

// Decodes what the EEPROM was sent on the port at kLpt1: each clock's
// data-in level while chip select is high, leading zeros before the start
// bit dropped as the chip drops them.
inline std::vector<Instruction> decode_instructions(const std::vector<PortAccess>& trace) {
    std::vector<Instruction> found;
    uint8_t data = 0;
    uint8_t control = 0;
    std::string bits;
    std::vector<uint64_t> clock_times;
    auto finish = [&](uint64_t end_ps) {
        const size_t start = bits.find('1');
        if (start == std::string::npos) {
            bits.clear();
            clock_times.clear();
            return;
        }
        Instruction ins;
        ins.bits = bits.substr(start);
        ins.start_ps = clock_times[start];
        ins.end_ps = end_ps;
        const std::string opcode = ins.bits.substr(1, 2);
        const std::string field = ins.bits.size() >= 9 ? ins.bits.substr(3, 6) : "";
        if (opcode == "10") ins.kind = 'R';
        if (opcode == "01") ins.kind = 'W';
        if (opcode == "00" && field.substr(0, 2) == "11") ins.kind = 'E';
        if (opcode == "00" && field.substr(0, 2) == "00") ins.kind = 'D';
        if (opcode == "00" && field.substr(0, 2) == "10") ins.kind = 'A';
        if (!field.empty()) ins.address = static_cast<uint8_t>(std::stoi(field, nullptr, 2));
        if (ins.kind == 'W' && ins.bits.size() >= 25) {
            ins.data = static_cast<uint16_t>(std::stoi(ins.bits.substr(9, 16), nullptr, 2));
        }
        found.push_back(ins);
        bits.clear();
        clock_times.clear();
    };
    for (const PortAccess& access : trace) {
        if (!access.out) continue;
        if (access.port == kLpt1) {
            const bool was_selected = (data & 0x02) != 0;
            data = access.value;
            if (was_selected && (data & 0x02) == 0) finish(access.time_ps);
        } else if (access.port == kControlPort) {
            if (control == 0x10 && access.value == 0x11 && (data & 0x02) != 0) {
                bits.push_back((data & 0x01) != 0 ? '1' : '0');
                clock_times.push_back(access.time_ps);
            }
            control = access.value;
        }
    }
    return found;
}

// A READ's clocks include the sixteen of its data phase, which carry data
// in 0; only the instruction part is compared.
inline std::string instruction_part(const Instruction& ins) {
    return ins.bits.substr(0, 9);
}

}  // namespace eeprom_test
