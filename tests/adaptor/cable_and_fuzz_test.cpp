// The cable pulled and put back (by the port, or at a scheduled moment), and
// a seeded burst of random port traffic that the board must survive: after
// it, a reset brings back a board that answers, moves data and loops back.
#include <gtest/gtest.h>

#include <random>

#include "sim/adaptor/link_lines.h"
#include "tests/adaptor/pc_side.h"

namespace adaptor_test {
namespace {

sim::AdaptorPlugEvent plug_event(sim::PlugTrigger trigger, uint64_t at, bool plugged) {
    sim::AdaptorPlugEvent event;
    event.trigger = trigger;
    event.at = at;
    event.plugged = plugged;
    return event;
}

TEST(Cable, APulledCableLeavesFloatingLinesAndTheBoardKeepsItsState) {
    PortHarness port;
    PcSide pc(port, LinkMode::One);
    ASSERT_EQ(pc.probe_unit(), 0);
    pc.write_register(kCr, kCrStopPage1);
    pc.write_register(kPar0, 0x42);
    port.unplug();
    EXPECT_FALSE(port.adaptor.linked());
    EXPECT_EQ(port.in_status(), 0x7F);
    EXPECT_EQ(pc.probe_unit(), 1);
    port.plug();
    EXPECT_TRUE(port.adaptor.linked());
    pc.write_register(kCr, kCrStopPage1);
    EXPECT_EQ(pc.read_register(kPar0), 0x42);  // the probe's reset never arrived
    EXPECT_EQ(pc.probe_unit(), 0);
}

TEST(Cable, ScheduledByPortAccessesAndByTime) {
    sim::AdaptorConfig config;
    config.plug_events = {plug_event(sim::PlugTrigger::PortAccesses, 1000, false),
                          plug_event(sim::PlugTrigger::VirtualTimeUs, 50000, true)};
    PortHarness port(config);
    PcSide pc(port, LinkMode::One);
    while (port.adaptor.port_accesses() + 29 <= 1000) EXPECT_EQ(pc.probe_unit(), 0);
    // Somewhere in this probe (29 accesses) the cable comes off: at the
    // 1001st access.
    pc.probe_unit();
    EXPECT_FALSE(port.adaptor.linked());
    EXPECT_EQ(pc.probe_unit(), 1);
    EXPECT_EQ(port.adaptor.next_event_ps(), 50000 * sim::kPicosecondsPerMicrosecond);
    port.wait_us(50000);
    EXPECT_EQ(pc.probe_unit(), 0);
    EXPECT_EQ(port.adaptor.next_event_ps(), UINT64_MAX);
}

TEST(Cable, AProgrammingCycleRunsOnWhileTheCableIsOff) {
    PortHarness port;
    PcSide pc(port, LinkMode::One);
    pc.eeprom_write_enable();
    pc.eeprom_write_word(20, 0x6789);
    port.unplug();
    port.wait_us(20000);
    EXPECT_EQ(port.adaptor.eeprom_words()[20], 0x6789);
}

TEST(Cable, AReadInterruptedByThePullNeverAnswers) {
    sim::AdaptorConfig config;
    // The reset and the write take six accesses each; the read's second
    // select (its 6th and 7th accesses) happens while the cable is off.
    config.plug_events = {plug_event(sim::PlugTrigger::PortAccesses, 6 + 6 + 5, false),
                          plug_event(sim::PlugTrigger::PortAccesses, 6 + 6 + 7, true)};
    PortHarness port(config);
    PcSide pc(port, LinkMode::One);
    pc.reset_adaptor();
    pc.write_register_mode1(kCr, kCrStop);
    const uint8_t r = pc.read_register_mode1(kCr);
    EXPECT_NE(r, 0x21);
    EXPECT_NE(r, 0x23);
    EXPECT_TRUE(port.adaptor.linked());
    EXPECT_EQ(pc.probe_unit(), 0);
}

void random_burst(PortHarness& port, uint32_t seed, int operations) {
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
            port.out_control(controls[byte(random) % sizeof controls]);
        } else if (what < 35) {
            port.out_control(static_cast<uint8_t>(byte(random)));
        } else if (what < 60) {
            // Register numbers, EEPROM pin patterns and values alike.
            port.out_data(
                static_cast<uint8_t>(pick(random) < 50 ? byte(random) % 16 : byte(random)));
        } else if (what < 80) {
            const uint8_t status = port.in_status();
            ASSERT_EQ(status & 0x07, 0x07);
            ASSERT_EQ(status & 0x40, 0x40);  // ACK never moves
        } else if (what < 95) {
            port.in_data();
        } else if (what < 98) {
            port.wait_us(static_cast<uint64_t>(byte(random)) * 40);
        } else {
            port.unplug();
            port.plug();
        }
    }
}

class RandomBurst : public ::testing::TestWithParam<uint8_t> {};

TEST_P(RandomBurst, TheBoardSurvivesAndAnswersAfterAReset) {
    sim::AdaptorConfig config;
    config.link = GetParam();
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        PortHarness port(config);
        random_burst(port, seed * 7919u, 60000);
        if (HasFatalFailure()) return;
        PcSide pc(port, LinkMode::One);
        pc.probe_unit();
        const uint8_t expected = GetParam() == 1 ? 0 : 2;
        ASSERT_EQ(pc.probe_unit(), expected) << "seed " << seed;
        pc.init_controller();
        EXPECT_EQ(pc.fill_and_verify(0x2000, 0x400, 0x03, ReadWidth::HalfByte), 0);
        port.wait_us(100000);  // any programming cycle the burst started ends
        pc.read_register(kCr);
        const uint16_t word = pc.eeprom_read_word(3);
        EXPECT_EQ(pc.eeprom_read_word(3), word);  // the EEPROM answers consistently
    }
}

INSTANTIATE_TEST_SUITE_P(BothTypes, RandomBurst, ::testing::Values(1, 2));

}  // namespace
}  // namespace adaptor_test
