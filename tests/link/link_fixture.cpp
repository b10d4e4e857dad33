/*
 * Builds a simulated PC, attaches it with fresh link and census state, and detaches it on
 * destruction.
 */
#include "link_fixture.h"

#include <stdexcept>

#include "link/adaptor_link.h"
#include "survey/port_census.h"

namespace link_test {

LinkBench::LinkBench(const sim::MachineConfig& config) {
    pc = sim::build_simulated_pc(config);
    if (pc == nullptr) throw std::runtime_error("machine description cannot be built");
    recorder = std::make_unique<TraceRecorder>(pc->machine);
    sim_pc::attach_machine(pc.get());
    reset_adaptor_link();
    take_port_census();
    pc->machine.set_port_tracer(recorder.get());
}

LinkBench::~LinkBench() {
    // Members die in reverse order, recorder before pc, so the machine must drop its tracer
    // pointer first.
    pc->machine.set_port_tracer(nullptr);
    sim_pc::attach_machine(nullptr);
}

void LinkBench::start_trace() {
    recorder->accesses.clear();
}

}  // namespace link_test
