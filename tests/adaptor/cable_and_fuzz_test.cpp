// The cable pulled and put back (by the port, or at a scheduled moment), and
// a seeded burst of random port traffic that the board must survive: after
// it, a reset brings back a board that answers, moves data and loops back.
#include <gtest/gtest.h>

#include <random>

#include "adaptor/adaptor_fixture.h"
#include "eeprom/serial_eeprom.h"
#include "link/controller_access.h"
#include "link/controller_registers.h"
#include "link/unit_detection.h"

namespace adaptor_test {
namespace {

sim::AdaptorPlugEvent plug_event(sim::PlugTrigger trigger, uint64_t at, bool plugged) {
    sim::AdaptorPlugEvent event;
    event.trigger = trigger;
    event.at = at;
    event.plugged = plugged;
    return event;
}

uint16_t read_word(uint8_t address) {
    uint16_t value = 0;
    eeprom_read_word(address, &value);
    return value;
}

TEST(Cable, APulledCableLeavesFloatingLinesAndTheBoardKeepsItsState) {
    AdaptorBench bench;
    ASSERT_EQ(probe_unit(), ProbeAnsweredMode1);
    write_register(kRegCommand, kCmdStopPage1);
    write_register(kRegPhysicalAddress0, 0x42);
    bench.unplug();
    EXPECT_FALSE(bench.adaptor().linked());
    EXPECT_EQ(bench.in_status(), 0x7F);
    EXPECT_EQ(probe_unit(), ProbeNoAnswer);
    bench.plug();
    EXPECT_TRUE(bench.adaptor().linked());
    write_register(kRegCommand, kCmdStopPage1);
    EXPECT_EQ(read_register(kRegPhysicalAddress0), 0x42);  // the probe's reset never arrived
    EXPECT_EQ(probe_unit(), ProbeAnsweredMode1);
}

TEST(Cable, ScheduledByPortAccessesAndByTime) {
    sim::AdaptorConfig config;
    config.plug_events = {plug_event(sim::PlugTrigger::PortAccesses, 1000, false),
                          plug_event(sim::PlugTrigger::VirtualTimeUs, 50000, true)};
    AdaptorBench bench(config);
    while (bench.adaptor().port_accesses() + 29 <= 1000) EXPECT_EQ(probe_unit(), 0);
    // Somewhere in this probe (29 accesses) the cable comes off: at the
    // 1001st access.
    probe_unit();
    EXPECT_FALSE(bench.adaptor().linked());
    EXPECT_EQ(probe_unit(), ProbeNoAnswer);
    EXPECT_EQ(bench.adaptor().next_event_ps(), 50000 * sim::kPicosecondsPerMicrosecond);
    bench.wait_us(50000);
    EXPECT_EQ(probe_unit(), ProbeAnsweredMode1);
    EXPECT_EQ(bench.adaptor().next_event_ps(), UINT64_MAX);
}

TEST(Cable, AProgrammingCycleRunsOnWhileTheCableIsOff) {
    AdaptorBench bench;
    eeprom_write_enable();
    eeprom_write_word(20, 0x6789);
    bench.unplug();
    bench.wait_us(20000);
    EXPECT_EQ(bench.adaptor().eeprom_words()[20], 0x6789);
}

TEST(Cable, AReadInterruptedByThePullNeverAnswers) {
    sim::AdaptorConfig config;
    // The reset and the write take six accesses each; the read's second
    // select (its 6th and 7th accesses) happens while the cable is off.
    config.plug_events = {plug_event(sim::PlugTrigger::PortAccesses, 6 + 6 + 5, false),
                          plug_event(sim::PlugTrigger::PortAccesses, 6 + 6 + 7, true)};
    AdaptorBench bench(config);
    reset_adaptor();
    write_register_mode1(kRegCommand, kCmdStopPage0);
    const uint8_t r = read_register_mode1(kRegCommand);
    EXPECT_NE(r, 0x21);
    EXPECT_NE(r, 0x23);
    EXPECT_TRUE(bench.adaptor().linked());
    EXPECT_EQ(probe_unit(), ProbeAnsweredMode1);
}

// Traffic no program sends, on the port's three registers.
void random_burst(AdaptorBench& bench, uint32_t seed, int operations) {
    std::mt19937 random(seed);
    // Mostly the link's own control values, so that the burst reaches deep
    // into every state machine, with any byte now and then.
    const uint8_t controls[] = {0x1B, 0x1A, 0x1D, 0x1C, 0x15, 0x14, 0x18, 0x19, 0x13,
                                0x12, 0x0F, 0x0E, 0x07, 0x06, 0x66, 0x67, 0x10, 0x11};
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int i = 0; i < operations; ++i) {
        const int what = pick(random);
        if (what < 30) {
            bench.out_control(controls[byte(random) % sizeof controls]);
        } else if (what < 35) {
            bench.out_control(static_cast<uint8_t>(byte(random)));
        } else if (what < 60) {
            // Register numbers, EEPROM pin patterns and values alike.
            bench.out_data(
                static_cast<uint8_t>(pick(random) < 50 ? byte(random) % 16 : byte(random)));
        } else if (what < 80) {
            const uint8_t status = bench.in_status();
            ASSERT_EQ(status & 0x07, 0x07);
            ASSERT_EQ(status & 0x40, 0x40);  // ACK never moves
        } else if (what < 95) {
            bench.in_data();
        } else if (what < 98) {
            bench.wait_us(static_cast<uint64_t>(byte(random)) * 40);
        } else {
            bench.unplug();
            bench.plug();
        }
    }
}

class RandomBurst : public ::testing::TestWithParam<uint8_t> {};

TEST_P(RandomBurst, TheBoardSurvivesAndAnswersAfterAReset) {
    sim::AdaptorConfig config;
    config.link = GetParam();
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        AdaptorBench bench(config);
        random_burst(bench, seed * 7919u, 60000);
        if (HasFatalFailure()) return;
        probe_unit();
        const uint8_t expected = GetParam() == 1 ? ProbeAnsweredMode1 : ProbeAnsweredMode2;
        ASSERT_EQ(probe_unit(), expected) << "seed " << seed;
        init_controller();
        EXPECT_EQ(fill_and_verify(0x2000, 0x400, 0x03), 0);
        bench.wait_us(100000);  // any programming cycle the burst started ends
        read_register(kRegCommand);
        const uint16_t word = read_word(3);
        EXPECT_EQ(read_word(3), word);  // the EEPROM answers consistently
    }
}

INSTANTIATE_TEST_SUITE_P(BothTypes, RandomBurst, ::testing::Values(1, 2));

}  // namespace
}  // namespace adaptor_test
