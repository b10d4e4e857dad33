// The processor model measured as the machine identification measures it:
// the probes give the class, and the timed division passes on timer channel
// 2 give back the configured clock.
#include <gtest/gtest.h>

#include "sim/devices/cpu_timing.h"
#include "sim/firmware/firmware.h"
#include "sim/firmware/firmware_gate.h"
#include "sim/simulated_pc.h"
#include "sim_fixture.h"
#include "timed_machines.h"

namespace {

using sim::CpuClass;
using sim::Machine;
using sim::MachineConfig;

// The class from the probes, in the order the identification runs them.
uint8_t identify_cpu(sim::SimulatedPc& pc) {
    Machine& m = pc.machine;
    if (sim::FirmwareGate(m, pc.dos).probe_push_sp_decrements() != 0)
        return static_cast<uint8_t>(sim::FirmwareGate(m, pc.dos).probe_shift_left_by_32());
    if (sim::FirmwareGate(m, pc.dos).probe_gdtr_sixth_byte() == 0xFF) return 2;
    return sim::FirmwareGate(m, pc.dos).probe_alignment_flag_sticks() != 0 ? 4 : 3;
}

// One timed run: channel 2 in mode 2 from 65536, gate opened just before the
// passes and closed just after, with a short jump after each port access
// but the two that start the timed stretch.
uint16_t time_division_passes(sim::SimulatedPc& pc, bool full, uint8_t passes) {
    Machine& m = pc.machine;
    m.out(0x61, m.in(0x61) & 0xFC);
    sim::FirmwareGate(m, pc.dos).minimal_pause();
    m.out(0x43, 0xB4);
    sim::FirmwareGate(m, pc.dos).minimal_pause();
    m.out(0x42, 0x00);
    sim::FirmwareGate(m, pc.dos).minimal_pause();
    m.out(0x42, 0x00);
    sim::FirmwareGate(m, pc.dos).minimal_pause();
    const uint8_t saved = m.in(0x61);
    m.interrupt_flag().off();
    m.out(0x61, saved | 0x01);
    sim::FirmwareGate(m, pc.dos).run_division_passes(passes, full);
    m.out(0x61, saved);
    sim::FirmwareGate(m, pc.dos).minimal_pause();
    m.interrupt_flag().on();
    const uint8_t low = m.in(0x42);
    sim::FirmwareGate(m, pc.dos).minimal_pause();
    const uint8_t high = m.in(0x42);
    sim::FirmwareGate(m, pc.dos).minimal_pause();
    m.out(0x61, m.in(0x61) & 0xFD);
    sim::FirmwareGate(m, pc.dos).minimal_pause();
    return static_cast<uint16_t>(0 - ((high << 8) | low));
}

struct ClassConstants {
    uint8_t passes;
    uint32_t speed_constant;
};
constexpr ClassConstants kConstants[] = {
    {10, 1753975}, {50, 2386360}, {100, 2863632}, {125, 3728688}, {125, 3728688}};

using machine_test::TimedMachine;

class SpeedMeasurement : public ::testing::TestWithParam<TimedMachine> {};

TEST_P(SpeedMeasurement, GivesTheConfiguredClassAndClock) {
    const TimedMachine& c = GetParam();
    sim::SimulatedPc pc{machine_test::timed_config(c)};
    Machine& m = pc.machine;
    const uint8_t code = identify_cpu(pc);
    ASSERT_EQ(code, c.class_code);
    const ClassConstants& k = kConstants[code];
    const uint16_t full = time_division_passes(pc, true, k.passes);
    const uint16_t shorter = time_division_passes(pc, false, k.passes);
    const uint16_t difference = static_cast<uint16_t>(full - shorter);
    const uint32_t tenths = k.speed_constant / difference;
    EXPECT_NEAR(static_cast<double>(tenths), c.khz / 100.0, 1.0);
    EXPECT_EQ((tenths + 5) / 10, c.mhz);
    EXPECT_TRUE(m.faults().empty());
    // The measurement leaves channel 2 stopped, its gate closed, no tone.
    EXPECT_EQ(m.in(0x61) & 0x03, 0);
    EXPECT_EQ(m.pit().mode(2), 2);
    EXPECT_FALSE(m.system_port().speaker_sounding());
}

INSTANTIATE_TEST_SUITE_P(Machines, SpeedMeasurement,
                         ::testing::ValuesIn(machine_test::kTimedMachines));

TEST(SpeedMeasurementTicks, PcXtDifferenceIsThatOfTheSpeedConstant) {
    MachineConfig config;
    config.pc.cpu = CpuClass::I8088;
    config.pc.mhz = 4;
    config.pc.khz = 4770;
    sim::SimulatedPc pc{config};
    const uint16_t full = time_division_passes(pc, true, 10);
    const uint16_t shorter = time_division_passes(pc, false, 10);
    // 10 passes x 100 pairs x 147 clocks at 4.77 MHz, in 1.193182 MHz ticks,
    // and the 4 clocks each full pass's near jump back waits for its third
    // byte (the short pass's jump has two). Each run is counted in whole
    // ticks, so the difference is within two.
    EXPECT_NEAR(static_cast<uint16_t>(full - shorter), 36781.6, 2.0);
}

TEST(SpeedMeasurementTicks, TickDueDuringTheTimedRunIsTakenAfterIt) {
    sim::SimulatedPc pc{MachineConfig{}};
    Machine& m = pc.machine;
    const uint32_t before = m.tick_count();
    time_division_passes(pc, true, 125);  // about 10 ms
    time_division_passes(pc, true, 125);
    for (int i = 0; i < 5; ++i) time_division_passes(pc, true, 125);
    // About 70 ms of runs with interrupts off: the tick that fell due was
    // taken when they came back on.
    EXPECT_EQ(m.tick_count(), before + 1);
    EXPECT_FALSE(m.interrupt_flag().tick_pending());
}

TEST(ProcessorProbes, ProbesBeyondTheClassAreFaults) {
    sim::SimulatedPc xt_pc{machine_test::config_with(CpuClass::I8088, 5)};
    Machine& xt = xt_pc.machine;
    sim::FirmwareGate(xt, xt_pc.dos).probe_gdtr_sixth_byte();
    ASSERT_EQ(xt.faults().size(), 1u);
    EXPECT_EQ(xt.faults()[0].kind, sim::FaultKind::InvalidInstruction);
    sim::SimulatedPc at_pc{machine_test::config_with(CpuClass::I286, 8)};
    Machine& at = at_pc.machine;
    sim::FirmwareGate(at, at_pc.dos).probe_alignment_flag_sticks();
    ASSERT_EQ(at.faults().size(), 1u);
}

TEST(ProcessorTiming, NopLoopAndJumpCostTheirClocks) {
    sim::SimulatedPc pc{machine_test::config_with(CpuClass::I386, 33)};
    Machine& m = pc.machine;
    const uint64_t start = m.now_ps();
    sim::FirmwareGate(m, pc.dos).nop_loop(80);
    // JCXZ (3 clocks), then 80 passes of 26 clocks at 33 MHz (the 386's
    // LOOP costs 11 clocks taken or not): 63 us.
    EXPECT_NEAR((m.now_ps() - start) / 1e6, (3 + 80 * 26) / 33.0, 0.01);
    const uint64_t before_empty = m.now_ps();
    sim::FirmwareGate(m, pc.dos).nop_loop(0);
    // JCXZ taken over the loop.
    EXPECT_NEAR((m.now_ps() - before_empty) / 1e6, 7 / 33.0, 0.01);
    const uint64_t before_jump = m.now_ps();
    sim::FirmwareGate(m, pc.dos).minimal_pause();
    EXPECT_GT(m.now_ps(), before_jump);
    EXPECT_LT(m.now_ps() - before_jump, 1000000u) << "a jump is far shorter than a bus cycle";
}

// The short sequences (jumps, memory moves) are split at the clock once and
// share the carried remainder with every other timed sequence: any mix of
// them adds up to the exact time of all their clocks, at any clock rate.
TEST(ProcessorTiming, ShortSequencesAddUpToTheExactTimeOfTheirClocks) {
    struct Case {
        CpuClass cpu;
        uint32_t hz;
    };
    const Case cases[] = {{CpuClass::I8088, 4772727},
                          {CpuClass::I286, 7159090},
                          {CpuClass::I386, 33000000},
                          {CpuClass::I486, 66666667},
                          {CpuClass::I80188, 8000001}};
    for (const Case& c : cases) {
        MachineConfig config;
        config.pc.cpu = c.cpu;
        config.pc.hz = c.hz;
        sim::SimulatedPc pc{config};
        Machine& m = pc.machine;
        const sim::CpuTiming& timing = sim::cpu_timing(c.cpu);
        const sim::FirmwareGate costs(m, pc.dos);
        uint64_t clocks = 0;
        for (uint16_t i = 0; i < 5000; ++i) {
            sim::FirmwareGate(m, pc.dos).minimal_pause();
            (void)m.read_byte(0x1000, i);
            m.write_word(0x2000, static_cast<uint16_t>(2 * i), i);
            clocks += costs.minimal_pause_clocks() + 2 * timing.memory_access_cycles;
            if (i % 1000 == 500) {
                sim::FirmwareGate(m, pc.dos).nop_loop(3);
                clocks += costs.nop_loop_clocks(3);
            }
            const unsigned __int128 total_ps =
                static_cast<unsigned __int128>(clocks) * 1000000000000ull / c.hz;
            ASSERT_EQ(m.now_ps(), static_cast<uint64_t>(total_ps)) << c.hz << " Hz, step " << i;
        }
    }
}

}  // namespace
