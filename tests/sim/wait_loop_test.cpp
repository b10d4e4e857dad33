// The machine's wait loops charged in one step (delay reads of port 61h,
// the retrace waits on the display status, runs of minimal pauses) against
// the same loops made access by access: on every processor class and clock
// of the timing tests, from starting points on both sides of a timer tick
// and of the beam's edges, the clock, the tick count, the held tick and the
// time observer's calls come out the same, and with a tracer the traced
// accesses are the same, line for line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/devices/bios_data_area.h"
#include "sim/devices/crt_controller.h"
#include "sim/devices/system_control_port.h"
#include "sim/firmware/firmware.h"
#include "sim/firmware/firmware_gate.h"
#include "sim/machine.h"
#include "sim/simulated_pc.h"
#include "sim_fixture.h"
#include "timed_machines.h"

namespace {

using machine_test::kTickPs;
using machine_test::TimedMachine;
using sim::Machine;

using sim::kStatusRetrace;
using sim::kSystemControlPort;

constexpr uint16_t kColourStatusPort = sim::kCrtcPortColour + sim::kCrtcStatusOffset;
// Often enough that it falls due inside most loops below.
constexpr uint64_t kObserverIntervalPs = 37000000;  // 37 us

// The virtual times the observer was called at.
class ObserverLog final : public sim::TimeObserver {
public:
    void on_time(Machine& machine) override { times.push_back(machine.now_ps()); }
    std::vector<uint64_t> times;
};

class AccessLog final : public sim::PortTracer {
public:
    void on_port_access(uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) override {
        lines.push_back(std::to_string(time_ps) + (is_output ? " out " : " in ") +
                        std::to_string(port) + " " + std::to_string(value));
    }
    std::vector<std::string> lines;
};

// What a loop leaves behind that later code could see.
struct Outcome {
    uint64_t now_ps;
    uint32_t ticks;
    bool tick_pending;
    uint8_t last_value;
    std::vector<uint64_t> observed;
    std::vector<std::string> traced;
};

enum class Loop { DelayReads, WhileRetrace, UntilRetrace, MinimalPauses };

struct LoopRun {
    Loop loop;
    uint32_t count;  // reads or pauses (the retrace waits take none)
};

// One machine of `timed`, its timer running, moved to `start_ps`, with
// interrupts on or off, running `run` in one call or access by access.
Outcome run_loop(const TimedMachine& timed, uint64_t start_ps, bool interrupts_on,
                 const LoopRun& run, bool one_call, bool traced) {
    sim::SimulatedPc pc{machine_test::timed_config(timed)};
    Machine& m = pc.machine;
    m.advance_ps(start_ps);
    if (!interrupts_on) m.interrupt_flag().off();
    ObserverLog observer;
    m.set_time_observer(&observer, kObserverIntervalPs);
    AccessLog log;
    if (traced) m.set_port_tracer(&log);
    uint8_t value = 0;
    switch (run.loop) {
        case Loop::DelayReads:
            if (one_call) {
                m.repeat_in(kSystemControlPort, run.count);
            } else {
                for (uint32_t i = 0; i < run.count; ++i) value = m.in(kSystemControlPort);
                value = 0;
            }
            break;
        case Loop::WhileRetrace:
        case Loop::UntilRetrace: {
            const bool until_set = run.loop == Loop::UntilRetrace;
            if (one_call) {
                value = m.in_until(kColourStatusPort, kStatusRetrace, until_set);
            } else {
                do {
                    value = m.in(kColourStatusPort);
                } while (((value & kStatusRetrace) != 0) != until_set);
            }
            break;
        }
        case Loop::MinimalPauses:
            if (one_call) {
                sim::FirmwareGate(m, pc.dos).minimal_pauses(run.count);
            } else {
                for (uint32_t i = 0; i < run.count; ++i)
                    sim::FirmwareGate(m, pc.dos).minimal_pause();
            }
            break;
    }
    m.set_port_tracer(nullptr);
    m.set_time_observer(nullptr, 0);
    return Outcome{m.now_ps(), m.tick_count(), m.interrupt_flag().tick_pending(),
                   value,      observer.times, log.lines};
}

// Starting points: on both sides of the first timer tick, a few accesses
// apart, and inside the vertical retrace and a horizontal one.
std::vector<uint64_t> starting_points(const TimedMachine& timed) {
    const Machine probe{machine_test::timed_config(timed)};
    const uint64_t access_ps = probe.port_access_ps();
    std::vector<uint64_t> points;
    for (uint64_t back = 0; back <= 300; back += 23) {
        points.push_back(kTickPs - back * access_ps);
        points.push_back(kTickPs - back * access_ps + access_ps / 3);
    }
    const uint64_t frame_start = 40 * sim::kFramePs;
    points.push_back(frame_start - 3 * sim::kScanLinePs);  // vertical retrace
    points.push_back(frame_start + sim::kScanLinePs - sim::kHorizontalRetracePs / 2);
    points.push_back(frame_start + sim::kScanLinePs - sim::kHorizontalRetracePs - 1);
    return points;
}

class WaitLoops : public ::testing::TestWithParam<TimedMachine> {};

TEST_P(WaitLoops, OneCallLeavesWhatTheLoopLeaves) {
    const TimedMachine& timed = GetParam();
    const LoopRun runs[] = {{Loop::DelayReads, 1},    {Loop::DelayReads, 12},
                            {Loop::DelayReads, 255},  {Loop::WhileRetrace, 0},
                            {Loop::UntilRetrace, 0},  {Loop::MinimalPauses, 1},
                            {Loop::MinimalPauses, 9}, {Loop::MinimalPauses, 255}};
    bool crossed_a_tick = false;
    for (const LoopRun& run : runs) {
        for (const uint64_t start : starting_points(timed)) {
            for (const bool interrupts_on : {true, false}) {
                const Outcome loop = run_loop(timed, start, interrupts_on, run, false, false);
                const Outcome call = run_loop(timed, start, interrupts_on, run, true, false);
                SCOPED_TRACE("loop " + std::to_string(static_cast<int>(run.loop)) + " x" +
                             std::to_string(run.count) + " from " + std::to_string(start) +
                             (interrupts_on ? " ps, interrupts on" : " ps, interrupts off"));
                ASSERT_EQ(call.now_ps, loop.now_ps);
                ASSERT_EQ(call.ticks, loop.ticks);
                ASSERT_EQ(call.tick_pending, loop.tick_pending);
                ASSERT_EQ(call.last_value, loop.last_value);
                ASSERT_EQ(call.observed, loop.observed);
                const Outcome before =
                    run_loop(timed, start, interrupts_on, {run.loop, 0}, false, false);
                if (loop.ticks != before.ticks || loop.tick_pending != before.tick_pending)
                    crossed_a_tick = true;
            }
        }
    }
    EXPECT_TRUE(crossed_a_tick) << "no loop met a timer tick: the starting points missed it";
}

TEST_P(WaitLoops, WithATracerEveryReadIsTracedAsTheLoopMakesIt) {
    const TimedMachine& timed = GetParam();
    const LoopRun runs[] = {
        {Loop::DelayReads, 40}, {Loop::WhileRetrace, 0}, {Loop::UntilRetrace, 0}};
    for (const LoopRun& run : runs) {
        for (const uint64_t start : starting_points(timed)) {
            const Outcome loop = run_loop(timed, start, true, run, false, true);
            const Outcome call = run_loop(timed, start, true, run, true, true);
            ASSERT_FALSE(loop.traced.empty());
            ASSERT_EQ(call.traced, loop.traced) << "from " << start << " ps";
            ASSERT_EQ(call.now_ps, loop.now_ps);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, WaitLoops, ::testing::ValuesIn(machine_test::kTimedMachines));

// A retrace wait charged in one step is the same wait: it ends on the first
// read inside the retrace, however long the line's active part lasts.
TEST(WaitLoopsRetrace, TheWaitForARetraceEndsOnTheFirstReadInsideIt) {
    sim::SimulatedPc pc{machine_test::config_with(sim::CpuClass::I8088, 5)};
    Machine& m = pc.machine;
    const uint64_t line_start = 100 * sim::kFramePs;
    m.advance_ps(line_start);
    const uint8_t status = m.in_until(kColourStatusPort, kStatusRetrace, true);
    EXPECT_NE(status & kStatusRetrace, 0);
    const uint64_t retrace_start = line_start + sim::kScanLinePs - sim::kHorizontalRetracePs;
    const uint64_t last_read_ps = m.now_ps() - m.port_access_ps();
    EXPECT_GE(last_read_ps, retrace_start);
    EXPECT_LT(last_read_ps - m.port_access_ps(), retrace_start);
}

}  // namespace
