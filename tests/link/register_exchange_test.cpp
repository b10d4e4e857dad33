// The single-register exchange of both link modes, port access by port
// access, against a peripheral whose status answers the test scripts.
#include <gtest/gtest.h>

#include "link/adaptor_link.h"
#include "link_fixture.h"
#include "platform/pc.h"

namespace {

using namespace link_test;

constexpr uint16_t kData = kLpt1;
constexpr uint16_t kStatus = kLpt1 + 1;
constexpr uint16_t kControl = kLpt1 + 2;

// Leaves port 0 without the simulated adaptor, so that the fixture can attach its scripted
// peripheral there.
sim::MachineConfig bare_port_machine() {
    sim::MachineConfig config = preset("default");
    config.adaptor.present = false;
    return config;
}

std::vector<PortAccess> mode1_write_trace(uint8_t reg, uint8_t value, IoDelayLevel::Value level) {
    std::vector<PortAccess> t;
    add_mode1_write(t, kLpt1, reg, value, level);
    return t;
}

std::vector<PortAccess> mode1_read_trace(uint8_t reg, IoDelayLevel::Value level) {
    std::vector<PortAccess> t;
    add_mode1_read(t, kLpt1, reg, level);
    return t;
}

const IoDelayLevel::Value kLevels[] = {IoDelayLevel::Long, IoDelayLevel::Medium,
                                       IoDelayLevel::Short};

class RegisterExchangeTest : public ::testing::Test {
protected:
    // No detection runs here, so the three port addresses are set by hand before any exchange.
    // Interrupts are switched on to make a restored flag visible, and the trace starts last so
    // that it holds nothing of the set-up.
    void SetUp() override {
        bench.port(0).attach(&adaptor);
        adaptor_link.data_port = kData;
        adaptor_link.status_port = kStatus;
        adaptor_link.control_port = kControl;
        interrupts_on();
        bench.start_trace();
    }
    void TearDown() override { bench.port(0).detach(); }

    // The exchange runs with interrupts off from its first port access to its
    // last status read or strobe, and `after` is the flag handed back.
    void expect_interrupts_off_during(size_t last_locked, bool after) {
        // Checks every access on both sides of the boundary. When `last_locked` is the final
        // index, the second loop has nothing to check and the whole exchange must be locked.
        const auto& t = bench.trace();
        for (size_t i = 0; i <= last_locked; ++i) {
            EXPECT_FALSE(t[i].interrupts_on) << "access " << i;
        }
        for (size_t i = last_locked + 1; i < t.size(); ++i) {
            EXPECT_EQ(t[i].interrupts_on, after) << "access " << i;
        }
    }

    // The port refers to this object while it is attached; being declared before the bench, it
    // also outlives the machine.
    ScriptedPeripheral adaptor;
    LinkBench bench{bare_port_machine()};
};

TEST_F(RegisterExchangeTest, Mode1WriteFollowsTheControlSequenceAtEachDelayLevel) {
    for (const IoDelayLevel::Value level : kLevels) {
        SCOPED_TRACE(static_cast<int>(level));
        adaptor_link.io_delay = level;
        bench.start_trace();
        write_register_mode1(0x0D, 0x5A);
        EXPECT_TRUE(same_sequence(bench.trace(), mode1_write_trace(0x0D, 0x5A, level)));
        // Locked up to the control write 1Bh; the eight trailing reads run
        // with the caller's flag restored.
        const size_t rest = bench.trace().size() - 9;
        // Eight trailing reads fill the last eight places, so size minus 9 is the 1Bh write. At
        // Long the trace has 24 accesses and the boundary is index 15.
        expect_interrupts_off_during(rest, true);
        // The mask compares only the low six bits of the control latch.
        EXPECT_EQ(bench.port(0).control_latch() & 0x3F, 0x1B);
        EXPECT_EQ(bench.port(0).data_latch(), 0x5A);
    }
}

TEST_F(RegisterExchangeTest, Mode1ReadFollowsTheControlSequenceAtEachDelayLevel) {
    for (const IoDelayLevel::Value level : kLevels) {
        SCOPED_TRACE(static_cast<int>(level));
        adaptor_link.io_delay = level;
        bench.start_trace();
        read_register_mode1(0x07);
        EXPECT_TRUE(same_sequence(bench.trace(), mode1_read_trace(0x07, level)));
        // The second status read comes after the 1Bh write and must still be locked; again eight
        // delay reads follow it. At Long that is index 33 of 42 accesses.
        const size_t last_status = bench.trace().size() - 9;
        expect_interrupts_off_during(last_status, true);
        EXPECT_EQ(bench.port(0).control_latch() & 0x3F, 0x1B);
        // A read puts nothing but the register number on the data lines, so 07h is still latched
        // at the end.
        EXPECT_EQ(bench.port(0).data_latch(), 0x07);
    }
}

TEST_F(RegisterExchangeTest, BothMode1StatusReadsFollowTheSecondSelect) {
    adaptor_link.io_delay = IoDelayLevel::Short;
    read_register_mode1(0x00);
    const auto& t = bench.trace();
    // The first select is the access at index 1, so the search from index 2 finds the second one.
    const size_t second_select = find_access(t, out(kControl, 0x15), 2);
    const size_t first_status = find_access(t, in(kStatus));
    // Stops the test if a status read comes too early, or if the trace has no second select. With
    // Short there are no delay reads between the latch write and the status read, so the access
    // just before it is the control write itself.
    ASSERT_LT(second_select, first_status);
    // Control stands at 14h for the first status read and at 1Bh for the second.
    EXPECT_EQ(t[first_status - 1], out(kControl, 0x14));
    const size_t second_status = find_access(t, in(kStatus), first_status + 1);
    EXPECT_EQ(t[second_status - 1], out(kControl, 0x1B));
}

TEST_F(RegisterExchangeTest, MediumPausesBeforeTheDataWhereShortDoesNot) {
    // Slot B of a Medium read holds two minimal pauses and no port access;
    // they show as time between the latched select and the strobe.
    auto slot_b_time = [&](IoDelayLevel::Value level) {
        adaptor_link.io_delay = level;
        bench.start_trace();
        read_register_mode1(0x00);
        const auto& t = bench.trace();
        const size_t latch = find_access(t, out(kControl, 0x14));
        // At Medium and Short slot B holds no port access, so the entry after the first 14h is the
        // 1Ah strobe. At Long it would be a delay read and the difference would measure something
        // else.
        return t[latch + 1].time_ps - t[latch].time_ps;
    };
    EXPECT_GT(slot_b_time(IoDelayLevel::Medium), slot_b_time(IoDelayLevel::Short));
}

TEST_F(RegisterExchangeTest, Mode2WriteIsSevenAccessesWithoutDelayReads) {
    write_register_mode2(0x0E, 0x40);
    const std::vector<PortAccess> expected{
        out(kData, 0x0E), out(kControl, 0x1D), out(kControl, 0x1C), out(kControl, 0x1C),
        out(kData, 0x40), out(kControl, 0x1A), out(kControl, 0x1B),
    };
    EXPECT_TRUE(same_sequence(bench.trace(), expected));
    EXPECT_EQ(count_accesses(bench.trace(), false, kDelayPort), 0u);
    // The last index is passed as the boundary: this exchange has no trailing reads that could run
    // with interrupts restored.
    expect_interrupts_off_during(bench.trace().size() - 1, true);
    EXPECT_EQ(bench.port(0).data_latch(), 0x40);
}

TEST_F(RegisterExchangeTest, Mode2ReadIsNineAccessesWithoutDelayReads) {
    read_register_mode2(0x04);
    const std::vector<PortAccess> expected{
        out(kData, 0x04),    out(kControl, 0x15), out(kControl, 0x14),
        out(kControl, 0x14), in(kStatus),         out(kControl, 0x1A),
        out(kControl, 0x1B), out(kControl, 0x1B), in(kStatus),
    };
    EXPECT_TRUE(same_sequence(bench.trace(), expected));
    expect_interrupts_off_during(bench.trace().size() - 1, true);
    EXPECT_EQ(bench.port(0).control_latch() & 0x3F, 0x1B);
    EXPECT_EQ(bench.port(0).data_latch(), 0x04);
}

TEST_F(RegisterExchangeTest, StatusHalvesAssembleDifferentlyByMode) {
    // First status read 88h (BUSY and ERROR), second 00h.
    adaptor.script = {0x88, 0x00};
    // Mode 1 takes status bits 7, 5, 4 and 3 as one half-byte, low half first. 88h has bits 7 and
    // 3 set, which gives 1001, and the second read adds a high half of 0: 09h.
    EXPECT_EQ(read_register_mode1(0x00), 0x09);
    adaptor.script = {0x88, 0x00};
    // In mode 2 bit 7 of the first read becomes bit 6 of the value and bits 5 to 3 become bits 2
    // to 0, so the same 88h gives 40h + 01h.
    EXPECT_EQ(read_register_mode2(0x00), 0x41);
    // The second read carries the high half in mode 1; in mode 2 its lines keep
    // their places and ACK never counts.
    adaptor.script = {0x00, 0xF8};
    EXPECT_EQ(read_register_mode1(0x00), 0xF0);
    adaptor.script = {0x00, 0xF8};
    // Of F8h only the bits in B8h count, which drops bit 6, the ACK line.
    EXPECT_EQ(read_register_mode2(0x00), 0xB8);
}

TEST_F(RegisterExchangeTest, EveryByteSurvivesTheScriptedHalvesInBothModes) {
    for (int value = 0; value < 256; ++value) {
        // Each answer queues two levels and each read takes two, so nothing is left over for the
        // next value. A5h is queued as 28h and 90h for mode 1, and as 28h and A0h for mode 2.
        adaptor.answer_mode1(static_cast<uint8_t>(value));
        ASSERT_EQ(read_register_mode1(0x00), value);
        adaptor.answer_mode2(static_cast<uint8_t>(value));
        ASSERT_EQ(read_register_mode2(0x00), value);
    }
}

TEST_F(RegisterExchangeTest, ACallerThatLockedInterruptsKeepsThemLocked) {
    // The opposite of the fixture's start: each exchange must hand back the flag it found, not
    // simply switch interrupts on.
    interrupts_off();
    bench.start_trace();
    write_register_mode1(0x00, 0x21);
    read_register_mode1(0x00);
    write_register_mode2(0x00, 0x21);
    read_register_mode2(0x00);
    for (const PortAccess& access : bench.trace()) EXPECT_FALSE(access.interrupts_on);
    // The trace shows the flag only at port accesses; this checks it after the last exchange has
    // returned.
    EXPECT_EQ(save_interrupts(), 0);
    interrupts_on();
}

TEST_F(RegisterExchangeTest, HeldOperationsFollowTheSelectedMode) {
    select_link_mode(LinkMode::Mode2);
    EXPECT_EQ(adaptor_link.mode, LinkMode::Mode2);
    bench.start_trace();
    write_register(0x01, 0x26);
    // The length alone tells the modes apart: a mode-2 write takes 7 accesses, a mode-1 write at
    // Long 24 and even at Short 20.
    EXPECT_EQ(bench.trace().size(), 7u);
    adaptor.answer_mode2(0x26);
    EXPECT_EQ(read_register(0x01), 0x26);

    select_link_mode(LinkMode::Mode1);
    // The level decides the number of delay reads, so it is fixed to the one the expected trace is
    // built for.
    adaptor_link.io_delay = IoDelayLevel::Long;
    bench.start_trace();
    write_register(0x01, 0x26);
    EXPECT_TRUE(same_sequence(bench.trace(), mode1_write_trace(0x01, 0x26, IoDelayLevel::Long)));
}

}  // namespace
