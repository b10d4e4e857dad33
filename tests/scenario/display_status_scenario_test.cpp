// The display status register through whole runs: the register keeps the
// value it worked out for a stretch of the beam, and every one of the
// hundreds of thousands of retrace polls a run makes (each synchronised
// cell access waits for the end of one retrace and the start of the next)
// must still read exactly the beam's status at its moment, on the colour
// and the monochrome adapter, at a fast and a slow processor clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/devices/crt_controller.h"
#include "support/builtin_machine.h"
#include "support/system_harness.h"

namespace {

using namespace test_support;

// Checks every read of the status port against the beam as it happens.
class StatusReadCheck : public sim::PortTracer {
public:
    explicit StatusReadCheck(uint16_t status_port) : status_port_(status_port) {}
    void on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) override {
        if (is_output || port != status_port_) return;
        ++reads;
        retrace_edges += (value ^ last_) & sim::kStatusRetrace;
        last_ = value;
        if (value != sim::display_status_at(time_ps)) ++wrong;
    }
    uint64_t reads = 0;
    uint64_t retrace_edges = 0;
    uint64_t wrong = 0;

private:
    uint16_t status_port_;
    uint8_t last_ = 0;
};

struct Case {
    const char* machine;
    uint16_t status_port;
    std::vector<sim::KeyStroke> keys;
};

TEST(DisplayStatusInWholeRuns, EveryRetracePollReadsTheBeamAtItsMoment) {
    const Case cases[] = {
        // Menu moves, the Computer panel opened and closed, Adaptor Data.
        {"default",
         0x3DA,
         {keys::Tab, keys::Down, keys::Enter, keys::Esc, keys::Tab, keys::Tab, keys::Enter,
          keys::Esc, keys::Esc}},
        {"mono", 0x3BA, {keys::Enter, keys::Esc, keys::End, keys::Esc}},
        {"xt", 0x3DA, {keys::Tab, keys::Enter, keys::Esc, keys::Esc}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        SystemRun run(preset(c.machine));
        StatusReadCheck check(c.status_port);
        run.machine().set_port_tracer(&check);
        std::vector<Step> steps;
        for (const sim::KeyStroke& k : c.keys) steps.push_back(key(k));
        const RunResult result = run.run({}, steps);
        run.machine().set_port_tracer(nullptr);
        EXPECT_FALSE(result.machine_faulted) << result.fault;
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(check.wrong, 0u) << "of " << check.reads << " status reads";
        // Every painted cell is two edges of the retrace bit at least.
        EXPECT_GT(check.reads, 100000u);
        EXPECT_GT(check.retrace_edges, 4000u);
    }
}

}  // namespace
