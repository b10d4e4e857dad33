// The simulated PC the survey's operations run against directly, and a
// parallel port description for the census cases.
#pragma once

#include <memory>

#include "platform/sim_pc.h"
#include "sim/machine_config.h"
#include "sim/simulated_pc.h"

namespace survey_test {

class OnMachine {
public:
    explicit OnMachine(const sim::MachineConfig& config)
        : pc_(sim::build_simulated_pc(config)), attached_(pc_.get()) {}
    sim::Machine& machine() { return pc_->machine; }

private:
    std::unique_ptr<sim::SimulatedPc> pc_;
    sim_pc::AttachedMachine attached_;
};

inline sim::LptConfig port_at(uint16_t base, uint8_t input_mask = 0x20) {
    sim::LptConfig port;
    port.base = base;
    port.input_mask = input_mask;
    return port;
}

}  // namespace survey_test
