// PIT 8253/8254 and the BIOS timer tick, driven through ports 40h-43h and 61h
// with the virtual clock stepped by processor cycles.
#include <gtest/gtest.h>

#include "sim/firmware/firmware.h"
#include "sim_fixture.h"

namespace {

using machine_test::bda_byte;
using machine_test::kTickPs;
using sim::Machine;
using sim::MachineConfig;

constexpr uint16_t kCounter0 = 0x40;
constexpr uint16_t kCounter2 = 0x42;
constexpr uint16_t kControl = 0x43;
constexpr uint16_t kPortB = 0x61;

uint16_t latched_counter0(Machine& m) {
    m.out(kControl, 0x00);  // latch counter 0
    const uint8_t low = m.in(kCounter0);
    const uint8_t high = m.in(kCounter0);
    return static_cast<uint16_t>((high << 8) | low);
}

uint64_t pit_clocks(uint64_t ps) {
    return sim::VirtualClock::pit_ticks_at(ps);
}

class PitTest : public ::testing::Test {
protected:
    // 1 MHz processor: one cycle is one microsecond.
    PitTest() : m(machine_test::config_with(sim::CpuClass::I8088, 1)) { sim::install_firmware(m); }
    Machine m;
};

TEST_F(PitTest, CounterZeroRunsTheBiosSquareWaveDownByTwo) {
    m.spend_cycles(10);
    const uint64_t t0 = m.now_ps();
    const uint16_t first = latched_counter0(m);
    m.spend_cycles(1000);
    const uint64_t t1 = m.now_ps();
    const uint16_t second = latched_counter0(m);
    // Mode 3 counts down by two each input clock; the latches were 1000 us
    // and three port accesses apart.
    const uint64_t clocks = pit_clocks(t1) - pit_clocks(t0);
    EXPECT_EQ(static_cast<uint16_t>(first - second), 2 * clocks);
    EXPECT_NEAR(static_cast<double>(clocks), (1000 + 3 * m.port_access_ps() / 1e6) * 1.193182, 1.0);
}

TEST_F(PitTest, LatchedCountHoldsUntilBothBytesAreRead) {
    m.out(kControl, 0xB4);  // counter 2, LSB then MSB, mode 2
    m.out(kCounter2, 0x00);
    m.out(kCounter2, 0x10);  // 1000h
    m.out(kPortB, 0x01);     // gate on
    m.spend_cycles(100);
    const uint16_t at_latch = m.pit().current_count(2);
    m.out(kControl, 0x80);  // latch counter 2
    m.spend_cycles(500);
    const uint8_t low = m.in(kCounter2);
    m.spend_cycles(500);
    const uint8_t high = m.in(kCounter2);
    EXPECT_EQ(static_cast<uint16_t>((high << 8) | low), at_latch);
    // Once both bytes are read the counter reads live again.
    EXPECT_NE(m.pit().current_count(2), at_latch);
    const uint16_t live = m.pit().current_count(2);
    const uint8_t live_low = m.in(kCounter2);
    EXPECT_EQ(live_low, live & 0xFF);
}

TEST_F(PitTest, ModeTwoCountsFromTheGateAndStopsWithIt) {
    m.out(kPortB, 0x00);
    m.out(kControl, 0xB4);
    m.out(kCounter2, 0x00);
    m.out(kCounter2, 0x00);  // 65536
    m.spend_cycles(5000);
    // Gate closed: the count has not started.
    EXPECT_EQ(m.pit().current_count(2), 0x0000);
    m.out(kPortB, 0x01);
    const uint64_t opened = m.now_ps() - m.port_access_ps();
    m.spend_cycles(20000);
    m.out(kPortB, 0x00);
    const uint64_t closed = m.now_ps() - m.port_access_ps();
    m.spend_cycles(20000);
    const uint8_t low = m.in(kCounter2);
    const uint8_t high = m.in(kCounter2);
    const uint16_t remaining = static_cast<uint16_t>((high << 8) | low);
    const uint16_t elapsed = static_cast<uint16_t>(0 - remaining);
    // The count reloads on the first clock after the gate opens.
    EXPECT_EQ(elapsed, pit_clocks(closed) - pit_clocks(opened) - 1);
}

TEST_F(PitTest, LowByteOnlyAccessAndReadBackStatus) {
    m.out(kControl, 0x96);   // counter 2, LSB only, mode 3
    m.out(kCounter2, 0x64);  // 100
    m.out(kPortB, 0x01);
    m.spend_cycles(10);
    const uint8_t count = m.in(kCounter2);
    EXPECT_LE(count, 100);
    EXPECT_EQ(count % 2, 0);
    m.out(kControl, 0xE8);  // read-back: status only, counter 2
    const uint8_t status = m.in(kCounter2);
    EXPECT_EQ(status & 0x3F, 0x16);  // LSB access, mode 3, binary
}

TEST_F(PitTest, SquareWaveShowsOnPortBBitFive) {
    m.out(kControl, 0xB6);
    m.out(kCounter2, 0xA9);
    m.out(kCounter2, 0x04);  // 04A9h = 1193: about 1 ms period
    m.out(kPortB, 0x01);
    int reads = 0;
    int highs = 0;
    int changes = 0;
    bool last = (m.in(kPortB)&0x20) != 0;
    const uint64_t start = m.now_ps();
    while (m.now_ps() - start < 5000000000ULL) {  // 5 ms of reads
        const bool now = (m.in(kPortB)&0x20) != 0;
        ++reads;
        highs += now ? 1 : 0;
        changes += now != last ? 1 : 0;
        last = now;
    }
    EXPECT_NEAR(changes, 10, 1);  // two edges a period
    EXPECT_NEAR(static_cast<double>(highs) / reads, 0.5, 0.05);
}

TEST(PitBeep, BeepCountsRisingEdgesOfTheSpeaker) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    EXPECT_EQ(m.system_port().beep_count(), 0u);
    // The console's beep: speaker off, channel 2 square wave, speaker on, off.
    m.out(kPortB, m.in(kPortB)&0xFC);
    m.out(kControl, 0xB6);
    m.out(kCounter2, 0xD7);
    m.out(kCounter2, 0x03);
    EXPECT_FALSE(m.system_port().speaker_sounding());
    m.out(kPortB, m.in(kPortB) ^ 0x03);
    EXPECT_TRUE(m.system_port().speaker_sounding());
    m.out(kPortB, m.in(kPortB)&0xFC);
    EXPECT_FALSE(m.system_port().speaker_sounding());
    EXPECT_EQ(m.system_port().beep_count(), 1u);
    // Gate open with mode 2 (the speed measurement) is no tone.
    m.out(kControl, 0xB4);
    m.out(kCounter2, 0);
    m.out(kCounter2, 0);
    m.out(kPortB, 0x03);
    EXPECT_FALSE(m.system_port().speaker_sounding());
    EXPECT_EQ(m.system_port().beep_count(), 1u);
}

TEST(TimerTick, CountAdvancesOncePerTickWhileInterruptsAreOn) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    const uint32_t start = m.tick_count();
    m.clock().advance_ps(10 * kTickPs + kTickPs / 2);
    m.in(0x61);  // any bus access runs what fell due
    EXPECT_EQ(m.tick_count(), start + 10);
}

TEST(TimerTick, TickDueWithInterruptsOffWaitsAndOnlyOneIsKept) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    const uint32_t start = m.tick_count();
    m.interrupt_flag().off();
    m.spend_cycles(33 * 1000 * 200);  // 200 ms at 33 MHz: three or four ticks due
    EXPECT_EQ(m.tick_count(), start);
    EXPECT_TRUE(m.interrupt_flag().tick_pending());
    m.interrupt_flag().on();
    EXPECT_EQ(m.tick_count(), start + 1);
    EXPECT_FALSE(m.interrupt_flag().tick_pending());
}

TEST(TimerTick, MidnightWrapsTheCountAndSetsTheFlag) {
    MachineConfig config;
    config.pc.power_on_time = sim::CalendarTime{1993, 12, 21, 23, 59, 59};
    Machine m{config};
    sim::install_firmware(m);
    EXPECT_EQ(m.tick_count(), 1573024u);
    m.spend_cycles(33ULL * 1000 * 1000 * 2);  // two seconds
    EXPECT_LT(m.tick_count(), 40u);
    EXPECT_EQ(bda_byte(m, 0x70), 1);
    const sim::CalendarInstant now = m.calendar_now();
    EXPECT_EQ(now.day, 22);
    EXPECT_EQ(now.hour, 0);
}

TEST(TimerTick, ReprogrammedCounterZeroTicksFaster) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    m.out(kControl, 0x36);
    m.out(kCounter0, 0x00);
    m.out(kCounter0, 0x10);  // 1000h: 16 times the BIOS rate
    const uint32_t start = m.tick_count();
    m.clock().advance_ps(kTickPs);
    m.in(0x61);
    EXPECT_NEAR(static_cast<double>(m.tick_count() - start), 16.0, 1.0);
}

}  // namespace
