// Timer-tick waits and the beep.
#include "console_fixture.h"

namespace console_test {
namespace {

double ticks_between(uint64_t from_ps, uint64_t to_ps) {
    return static_cast<double>(to_ps - from_ps) / static_cast<double>(kTickPs);
}

TEST_F(ConsoleTest, WaitOf27TicksLastsBetween26And27Ticks) {
    // Started at several points within a tick, since the first change can
    // come at any moment.
    for (int eighth = 0; eighth < 8; ++eighth) {
        machine().advance_ps(kTickPs * eighth / 8 + 12345);
        inb(0x61);  // the program does other work between waits
        const uint32_t ticks_before = machine().tick_count();
        const uint64_t start = machine().now_ps();
        wait_ticks(27);
        const double lasted = ticks_between(start, machine().now_ps());
        EXPECT_GE(lasted, 26.0) << eighth;
        EXPECT_LE(lasted, 27.01) << eighth;
        EXPECT_EQ(machine().tick_count() - ticks_before, 27u) << eighth;
    }
}

TEST_F(ConsoleTest, WaitOfOneTickEndsAtTheNextTick) {
    machine().advance_ps(kTickPs / 3);
    const uint32_t ticks_before = machine().tick_count();
    const uint64_t start = machine().now_ps();
    wait_ticks(1);
    EXPECT_EQ(machine().tick_count(), ticks_before + 1);
    EXPECT_LE(ticks_between(start, machine().now_ps()), 1.0);
}

// The speaker gate, the timer command and its channel 2 data port.
bool beep_port(uint16_t port) {
    return port == 0x61 || port == 0x42 || port == 0x43;
}

TEST_F(ConsoleTest, BeepProgramsTimerTwoAndGatesTheSpeakerForOneTick) {
    PortLog log(machine());
    beep();

    std::vector<PortLog::Access> accesses;
    for (const PortLog::Access& access : log.accesses) {
        if (beep_port(access.port)) accesses.push_back(access);
    }
    ASSERT_EQ(accesses.size(), 9u);
    struct Expected {
        bool is_output;
        uint16_t port;
    };
    const Expected order[] = {{false, 0x61}, {true, 0x61},  {true, 0x43},
                              {true, 0x42},  {true, 0x42},  {false, 0x61},
                              {true, 0x61},  {false, 0x61}, {true, 0x61}};
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(accesses[i].is_output, order[i].is_output) << i;
        EXPECT_EQ(accesses[i].port, order[i].port) << i;
    }
    EXPECT_EQ(accesses[1].value & 0x03, 0);  // speaker off
    EXPECT_EQ(accesses[1].value & ~0x03, accesses[0].value & ~0x03);
    EXPECT_EQ(accesses[2].value, 0xB6);  // channel 2, low/high byte, mode 3
    EXPECT_EQ(accesses[3].value, 0xD7);  // 983 = 3D7h, low byte first
    EXPECT_EQ(accesses[4].value, 0x03);
    EXPECT_EQ(accesses[6].value & 0x03, 0x03);  // gate and speaker data on
    EXPECT_EQ(accesses[8].value & 0x03, 0);     // and off again
}

TEST_F(ConsoleTest, BeepSoundsOnceForAWholeTickAndEndsSilent) {
    PortLog log(machine());
    const uint64_t beeps_before = machine().system_port().beep_count();
    beep();
    EXPECT_EQ(machine().system_port().beep_count(), beeps_before + 1);
    EXPECT_FALSE(machine().system_port().speaker_sounding());

    uint64_t on_ps = 0;
    uint64_t off_ps = 0;
    for (const PortLog::Access& access : log.on_port(0x61)) {
        if (!access.is_output) continue;
        if ((access.value & 0x03) == 0x03) on_ps = access.time_ps;
        if ((access.value & 0x03) == 0 && on_ps != 0) off_ps = access.time_ps;
    }
    ASSERT_NE(on_ps, 0u);
    ASSERT_GT(off_ps, on_ps);
    // The tone starts just after a tick and stops just after the next one.
    const double tone = ticks_between(on_ps, off_ps);
    EXPECT_GT(tone, 0.99);
    EXPECT_LT(tone, 1.01);
}

TEST_F(ConsoleTest, EveryBeepWriteIsFollowedByAShortPause) {
    PortLog log(machine());
    beep();
    put_text(1, 0, 0, "x");  // an access after the last write, to time its pause
    const uint64_t bus_ps = machine().config().pc.bus_access_ps;
    int paced = 0;
    for (size_t i = 0; i + 1 < log.accesses.size(); ++i) {
        const PortLog::Access& access = log.accesses[i];
        if (!access.is_output || !beep_port(access.port)) continue;
        // Without the pause the next access would follow after exactly one
        // bus cycle.
        EXPECT_GT(log.accesses[i + 1].time_ps - access.time_ps, bus_ps) << i;
        ++paced;
    }
    EXPECT_EQ(paced, 6);
}

}  // namespace
}  // namespace console_test
