// A simulated PC with the described network software loaded and the system
// attached to it, as the detection finds it at start-up: the DOS version
// known from the machine survey.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "netdetect/network_info.h"
#include "platform/sim_pc.h"
#include "sim/machine.h"
#include "sim/simulated_pc.h"
#include "survey/machine_info.h"

namespace netdetect_test {

inline sim::MachineConfig machine_with(const sim::NetworkConfig& network) {
    sim::MachineConfig config;
    config.adaptor.present = false;
    config.network = network;
    return config;
}

// Ends a run that has taken far longer than any detection can: a device
// chain walk that lost its way would otherwise go round for ever.
class Watchdog : public sim::TimeObserver {
public:
    static constexpr uint64_t kLimitPs = 1000000000000;  // one second of virtual time
    void on_time(sim::Machine& machine) override {
        if (machine.now_ps() > kLimitPs) throw std::runtime_error("no end after 1 s");
    }
};

struct NetworkBench {
    explicit NetworkBench(const sim::MachineConfig& config) : pc(sim::build_simulated_pc(config)) {
        if (pc == nullptr) return;
        pc->machine.set_time_observer(&watchdog, Watchdog::kLimitPs / 100);
        sim_pc::attach_machine(pc.get());
        machine_info.dos_version =
            static_cast<uint16_t>(config.pc.dos_major << 8 | config.pc.dos_minor);
    }
    ~NetworkBench() {
        sim_pc::attach_machine(nullptr);
        if (pc != nullptr) pc->machine.set_time_observer(nullptr, 0);
    }
    sim::Machine& machine() { return pc->machine; }

    Watchdog watchdog;
    std::unique_ptr<sim::SimulatedPc> pc;
};

// The flags as one readable line, so that a failing case shows them all.
inline std::string flags_of(const NetworkInfo& info) {
    std::string text;
    auto add = [&text](const char* name, uint8_t flag) {
        text += std::string(name) + "=" + std::to_string(flag) + " ";
    };
    add("netbios", info.netbios);
    add("ipx", info.ipx);
    add("odi_lsl", info.odi_lsl);
    add("adaptor_driver", info.adaptor_driver);
    add("ndis", info.ndis);
    add("packet_driver", info.packet_driver);
    add("netware_shell", info.netware_shell);
    add("banyan_vines", info.banyan_vines);
    add("decnet", info.decnet);
    add("lantastic", info.lantastic);
    add("lan_manager", info.lan_manager);
    return text;
}

// Every software interrupt the system makes, with what it passed; passes each
// call on unchanged.
class CallRecorder : public sim::InterruptHook {
public:
    struct Call {
        uint8_t number = 0;
        uint16_t ax = 0;
        uint16_t bx = 0;
        uint16_t cx = 0;
        uint16_t es = 0;
    };

    explicit CallRecorder(sim::Machine& machine) : machine_(machine) {
        for (uint8_t number : kWatched) machine_.interrupt_table().hook(number, this);
    }
    ~CallRecorder() override {
        for (uint8_t number : kWatched) machine_.interrupt_table().unhook(number, this);
    }
    bool on_interrupt(sim::Machine&, uint8_t number, sim::CpuRegisters& regs) override {
        calls.push_back({number, regs.ax, regs.bx, regs.cx, regs.es});
        return false;
    }

    std::vector<Call> calls;

private:
    static constexpr uint8_t kWatched[] = {0x21, 0x2A, 0x2F, 0x5C, 0x69};
    sim::Machine& machine_;
};

}  // namespace netdetect_test
