// How runs end that the system does not end itself: a machine fault, a stop
// signal, and the two snapshots a key script leaves then.
#include <signal.h>

#include "platform/pc.h"
#include "scenario_fixture.h"

namespace scenario {
namespace {

class FaultScenario : public ScenarioTest {};

// A program that calls through a vector nothing has set, as a stray INT
// would on a real PC.
void call_empty_vector(int, const char* const*) {
    Regs regs;
    call_interrupt(0xF1, regs);
}

// A program that waits for keys and is stopped from outside meanwhile.
void wait_then_stop(int, const char* const*) {
    Regs regs;
    regs.ax = 0x1000;
    call_interrupt(0x16, regs);
    ::raise(SIGTERM);
    call_interrupt(0x16, regs);
}

TEST_F(FaultScenario, AMachineFaultEndsTheRunWithStatusFour) {
    host::HostOptions options;
    options.keys = "Esc";
    options.snap_dir = snap_dir_;
    const host::RunOutcome outcome = host::run_host(options, call_empty_vector);
    EXPECT_EQ(outcome.exit_status, 4);
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].rfind("korvedia: the simulated machine faulted: ", 0), 0u)
        << outcome.messages[0];
    EXPECT_NE(outcome.messages[0].find("F1"), std::string::npos) << outcome.messages[0];
}

TEST_F(FaultScenario, AStopSignalEndsTheRunCleanly) {
    host::HostOptions options;
    options.keys = "Esc Esc Esc";
    options.snap_dir = snap_dir_;
    const host::RunOutcome outcome = host::run_host(options, wait_then_stop);
    EXPECT_EQ(outcome.exit_status, 128 + SIGTERM);
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0], "korvedia: interrupted");
}

}  // namespace
}  // namespace scenario
