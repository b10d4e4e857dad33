// Busy-wait skipping: a program polling a memory word costs no host time,
// and virtual time lands on the event that ends the wait.
#include <gtest/gtest.h>

#include "sim/firmware/firmware.h"
#include "sim_fixture.h"

namespace {

using machine_test::kTickPs;
using sim::Machine;
using sim::MachineConfig;

// wait_ticks of the console: `count` changes of the tick count.
int wait_ticks(Machine& m, int count) {
    // Counts the reads that still returned the old value, so a caller can tell a skipped wait from
    // a spun one.
    int polls = 0;
    for (int i = 0; i < count; ++i) {
        // The start value is read afresh each round, so the first round lasts only for what is
        // left of the current tick.
        const uint16_t start = m.read_word(0x40, 0x6C);
        while (m.read_word(0x40, 0x6C) == start) ++polls;
    }
    return polls;
}

// The result is strictly later than `ps`: a time exactly on a tick gives the tick after it.
uint64_t next_tick_after(uint64_t ps) {
    return (ps / kTickPs + 1) * kTickPs;
}

TEST(BusyWait, PollingTheTickCountJumpsToTheNextTick) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    m.spend_cycles(33 * 1000 * 20);  // 20 ms into the first tick
    const uint64_t tick_at = sim::VirtualClock::time_of_pit_tick(65536);
    const uint32_t before = m.tick_count();
    const int polls = wait_ticks(m, 1);
    // The read of `start` is the first and the loop's two equal reads are the second and third, so
    // `polls` stops at 2.
    EXPECT_LE(polls, 2) << "the third read of the same value already skips";
    EXPECT_EQ(m.tick_count(), before + 1);
    EXPECT_GE(m.now_ps(), tick_at);
    EXPECT_LT(m.now_ps(), tick_at + 1000000) << "within a microsecond of the tick";
}

TEST(BusyWait, TwentySevenTicksLastBetweenTwentySixAndTwentySeven) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    m.spend_cycles(33 * 1000 * 30);
    const uint64_t start = m.now_ps();
    wait_ticks(m, 27);
    const double ticks = static_cast<double>(m.now_ps() - start) / kTickPs;
    EXPECT_GT(ticks, 26.0);
    EXPECT_LE(ticks, 27.0);
    // The first change comes at the next tick boundary and the other 26 are whole ticks, plus a
    // microsecond of slack.
    EXPECT_LT(m.now_ps(), next_tick_after(start) + 26 * kTickPs + 1000000);
}

class EventDevice : public sim::PortDevice {
public:
    explicit EventDevice(uint64_t at_ps) : at_ps_(at_ps) {}
    uint8_t read_port(uint16_t) override { return 0; }
    void write_port(uint16_t, uint8_t) override {}
    uint64_t next_event_ps(uint64_t now_ps) const override {
        // From the event's own moment on there is nothing left to wait for, so no past time is
        // ever reported.
        return now_ps < at_ps_ ? at_ps_ : UINT64_MAX;
    }

private:
    uint64_t at_ps_;
};

TEST(BusyWait, SkipLandsOnADeviceEventBeforeTheTick) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    // Well before the first timer tick at about 55 ms, so a skip that overlooked the device would
    // break the upper bound below.
    EventDevice device(5000000000ULL);  // 5 ms
    m.ports().attach(0x300, 1, &device);
    for (int poll = 0; poll < 3; ++poll) m.read_word(0x1000, 0);
    EXPECT_GE(m.now_ps(), 5000000000ULL);
    EXPECT_LT(m.now_ps(), 5001000000ULL);
    // `device` is destroyed before `m`, so it is detached while both still exist.
    m.ports().detach(&device);
}

TEST(BusyWait, OtherAccessesBetweenReadsAreNotAPoll) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    for (int i = 0; i < 100; ++i) {
        m.read_word(0x40, 0x6C);
        m.read_byte(0x40, 0x6C);  // a different width is a different access
        m.read_word(0x40, 0x6E);
    }
    EXPECT_LT(m.now_ps(), 100000000ULL) << "300 memory moves, well below a millisecond";
}

TEST(BusyWait, PortReadsNeverSkip) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    const uint64_t start = m.now_ps();
    for (int i = 0; i < 1000; ++i) m.in(0x61);
    // The exact sum leaves no room for a skip, even though the same port is read 1000 times
    // running.
    EXPECT_EQ(m.now_ps() - start, 1000ULL * m.port_access_ps());
}

TEST(BusyWait, PollWithInterruptsOffThatCannotEndIsAFault) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    // With interrupts off the tick count cannot change, so the loop below also stops on a fault or
    // after ten polls.
    m.interrupt_flag().off();
    const uint16_t start = m.read_word(0x40, 0x6C);
    int polls = 0;
    while (m.read_word(0x40, 0x6C) == start && m.faults().empty() && polls < 10) ++polls;
    ASSERT_FALSE(m.faults().empty());
    EXPECT_EQ(m.faults()[0].kind, sim::FaultKind::HungBusyWait);
    EXPECT_EQ(m.read_word(0x40, 0x6C), start);
}

}  // namespace

namespace {

class CountingObserver : public sim::TimeObserver {
public:
    void on_time(Machine& machine) override {
        ++calls;
        // Time passing inside the observer (the view pacing, keys typed)
        // does not call it again from within.
        machine.spend_cycles(1000);
    }
    int calls = 0;
};

TEST(TimeObserving, CalledAtMostOncePerIntervalAsTimePasses) {
    Machine m{MachineConfig{}};
    sim::install_firmware(m);
    CountingObserver observer;
    m.set_time_observer(&observer, 10000000000ULL);            // 10 ms
    for (int i = 0; i < 1000; ++i) m.spend_cycles(33 * 1000);  // 1 s in 1 ms steps
    // One second holds 100 intervals of 10 ms; the observer's own cycles add only about 3 ms in
    // all.
    EXPECT_NEAR(observer.calls, 100, 1);
    // One long stretch is one call.
    m.clock().advance_ps(1000000000000ULL);
    // The clock has moved 100 intervals in one step, yet by this port read only one more call may
    // have come.
    m.in(0x61);
    EXPECT_NEAR(observer.calls, 101, 1);
    // Without an observer, the next 100 ms, ten intervals long, must leave the count alone.
    m.set_time_observer(nullptr, 0);
    m.spend_cycles(33 * 1000 * 100);
    EXPECT_NEAR(observer.calls, 101, 1);
}

}  // namespace
