// The controller access primitives as port sequences, against a scripted
// peripheral: remote DMA set-up, the mode latch, the block transfers of
// fill_and_verify in both link modes and widths, the controller set-up and
// the reading of its physical address.
#include <gtest/gtest.h>

#include "diagnostics/test_verdicts.h"
#include "link/adaptor_link.h"
#include "link/controller_access.h"
#include "link_fixture.h"
#include "platform/pc.h"

namespace {

using namespace link_test;

constexpr uint16_t kData = kLpt1;
constexpr uint16_t kStatus = kLpt1 + 1;
constexpr uint16_t kControl = kLpt1 + 2;

// The simulated adaptor is left out so that the scripted peripheral can take its place on port 0.
// Its answers then come from the test alone.
sim::MachineConfig bare_port_machine() {
    sim::MachineConfig config = preset("default");
    config.adaptor.present = false;
    return config;
}

// Each test calls a primitive and builds in expected, from the helpers below, the port accesses it
// should make. The helpers only append to expected and touch no port. write, read and mode_byte
// look at adaptor_link.mode when they are called, so the link mode must be selected before the
// expectation is built. A test that changes mode starts the trace again first.
class ControllerTraceTest : public ::testing::Test {
protected:
    // No detection runs here, so the three port addresses are set by hand. Interrupts are turned
    // on so that a lock taken by the code under test shows in the trace, and the trace starts last
    // to keep the set-up out of it.
    void SetUp() override {
        bench.port(0).attach(&adaptor);
        adaptor_link.data_port = kData;
        adaptor_link.status_port = kStatus;
        adaptor_link.control_port = kControl;
        test_verdicts = TestVerdicts{};
        interrupts_on();
        bench.start_trace();
    }
    void TearDown() override { bench.port(0).detach(); }

    void use_mode(LinkMode::Value mode) { select_link_mode(mode); }
    void write(uint8_t reg, uint8_t value) {
        if (adaptor_link.mode == LinkMode::Mode2) {
            add_mode2_write(expected, kData, reg, value);
        } else {
            add_mode1_write(expected, kData, reg, value);
        }
    }
    void read(uint8_t reg) {
        if (adaptor_link.mode == LinkMode::Mode2) {
            add_mode2_read(expected, kData, reg);
        } else {
            add_mode1_read(expected, kData, reg);
        }
    }
    void remote_dma(uint16_t address, uint16_t count) {
        write(0x08, low_byte(address));
        write(0x09, high_byte(address));
        write(0x0A, low_byte(count));
        write(0x0B, high_byte(count));
    }
    void control(uint8_t value) { expected.push_back(out(kControl, value)); }
    void data(uint8_t value) { expected.push_back(out(kData, value)); }
    void delays(int n) { add_delay_reads(expected, n); }
    // Both modes strobe with 13h, 12h, 1Ah, 1Bh and differ in the pauses and the ending. Mode 1
    // waits two delays before each half of the strobe and then puts FFh on the data lines; mode 2
    // waits once, between the halves, and leaves the value there.
    void mode_byte(uint8_t value) {
        data(value);
        if (adaptor_link.mode == LinkMode::Mode2) {
            control(0x13);
            control(0x12);
            delays(1);
            control(0x1A);
            control(0x1B);
        } else {
            delays(2);
            control(0x13);
            control(0x12);
            delays(2);
            control(0x1A);
            control(0x1B);
            data(0xFF);
        }
    }
    // One byte goes out per change of control bit 0, not per full pulse. The clock starts from the
    // 0Eh that both write phases send just before, so three bytes are clocked with 0Fh, 0Eh, 0Fh,
    // and an odd count ends with the bit high.
    void block_bytes(int count, uint8_t fill) {
        uint8_t clock = 0x0E;
        for (int i = 0; i < count; ++i) {
            data(fill);
            clock ^= 1;
            control(clock);
            delays(1);
        }
    }
    // Whole control values are written here, so the ending is the same whether the byte clock
    // stopped high or low. Mode 1 pauses before each of its three writes; mode 2 sends two pairs
    // with a pause before each.
    void end_of_block_mode1() {
        delays(1);
        control(0x0A);
        delays(1);
        control(0x1A);
        delays(1);
        control(0x1B);
    }
    void end_of_block_mode2() {
        delays(1);
        control(0x0A);
        control(0x0B);
        delays(1);
        control(0x1A);
        control(0x1B);
    }
    // The mode-1 write phase: steps 1 to 8 of the transfer.
    void mode1_write_phase(uint16_t address, int count, uint8_t fill) {
        write(0x00, 0x21);
        // Start and count are loaded here for the write and again after the block, so that the
        // read-back covers the same bytes. For 2000h and 3 bytes, registers 08h to 0Bh get 00h,
        // 20h, 03h, 00h both times.
        remote_dma(address, static_cast<uint16_t>(count));
        write(0x00, 0x12);
        mode_byte(0x00);
        control(0x0B);
        // The 40h is strobed by hand because this sequence is not the one mode_byte expects: it
        // has a single delay, ends with 0Ah and 0Bh, and does not put FFh on the data lines
        // afterwards.
        data(0x40);
        control(0x03);
        control(0x02);
        delays(1);
        control(0x0A);
        control(0x0B);
        control(0x0F);
        control(0x0E);
        delays(1);
        block_bytes(count, fill);
        end_of_block_mode1();
        mode_byte(0x00);
        remote_dma(address, static_cast<uint16_t>(count));
        write(0x00, 0x0A);
    }
    // Shorter than mode 1: there is no stop command first, no mode byte around the block and no
    // 40h strobe. The start and count are still loaded twice.
    void mode2_write_phase(uint16_t address, int count, uint8_t fill) {
        remote_dma(address, static_cast<uint16_t>(count));
        write(0x00, 0x12);
        control(0x0F);
        control(0x0E);
        delays(1);
        block_bytes(count, fill);
        end_of_block_mode2();
        remote_dma(address, static_cast<uint16_t>(count));
        write(0x00, 0x0A);
    }

    // The size is compared as well, so a surplus or missing access fails the test and the two
    // totals are reported.
    void expect_trace() {
        EXPECT_TRUE(same_sequence(bench.trace(), expected));
        EXPECT_EQ(bench.trace().size(), expected.size());
    }

    // Declared before the bench, so it is destroyed after it; TearDown has detached it from the
    // port by then.
    ScriptedPeripheral adaptor;
    LinkBench bench{bare_port_machine()};
    std::vector<PortAccess> expected;
};

TEST_F(ControllerTraceTest, RemoteDmaWritesStartThenCountLowByteFirst) {
    // All four bytes differ, so swapped halves or a swapped start and count would show.
    set_remote_dma(0x1234, 0xABCD);
    const std::vector<RegisterWriteSeen> writes{
        {0x08, 0x34}, {0x09, 0x12}, {0x0A, 0xCD}, {0x0B, 0xAB}};
    EXPECT_EQ(register_writes(bench.trace(), kData), writes);
}

TEST_F(ControllerTraceTest, ModeByteStrobeInEachLinkMode) {
    write_mode_byte(0x80);
    mode_byte(0x80);
    expect_trace();
    EXPECT_EQ(bench.port(0).data_latch(), 0xFF);

    use_mode(LinkMode::Mode2);
    bench.start_trace();
    // The mode-1 sequence is still in expected and has to go before the mode-2 one is built.
    expected.clear();
    write_mode_byte(0x80);
    mode_byte(0x80);
    expect_trace();
    // Mode 2 leaves the value on the data lines.
    EXPECT_EQ(bench.port(0).data_latch(), 0x80);
    EXPECT_EQ(bench.port(0).control_latch() & 0x3F, 0x1B);
}

TEST_F(ControllerTraceTest, Mode1HalfByteTransferPassesOnMatchingHalves) {
    for (int i = 0; i < 3; ++i) adaptor.answer_mode1(0x5A);
    EXPECT_EQ(fill_and_verify(0x2000, 3, 0x5A), 0);

    mode1_write_phase(0x2000, 3, 0x5A);
    control(0x07);
    control(0x06);
    delays(1);
    // Each byte takes two status reads, one with the clock at 06h and one at 07h. Going back to
    // 06h ends the byte and leaves the clock ready for the first half of the next.
    for (int i = 0; i < 3; ++i) {
        expected.push_back(in(kStatus));
        control(0x07);
        expected.push_back(in(kStatus));
        control(0x06);
    }
    end_of_block_mode1();
    mode_byte(0x00);
    write(0x00, 0x22);
    expect_trace();
}

TEST_F(ControllerTraceTest, Mode1LocksInterruptsFromTheBlockWriteToTheEnd) {
    for (int i = 0; i < 2; ++i) adaptor.answer_mode1(0x03);
    EXPECT_EQ(fill_and_verify(0x0000, 2, 0x03), 0);
    const auto& t = bench.trace();
    // The first mode-byte strobe (steps 1 and 2) runs with interrupts on
    // between accesses; from the preamble's 0Bh to the final CR 22h nothing
    // runs unlocked.
    const size_t preamble = find_access(t, out(kControl, 0x0B));
    ASSERT_LT(preamble, t.size());
    // The access just before the preamble must still be unlocked, which pins the start of the lock
    // to this point instead of merely somewhere earlier.
    EXPECT_TRUE(t[preamble - 1].interrupts_on);
    for (size_t i = preamble; i < t.size(); ++i) {
        EXPECT_FALSE(t[i].interrupts_on) << "access " << i;
    }
    EXPECT_EQ(save_interrupts(), 1);
}

TEST_F(ControllerTraceTest, Mode1WideTransferEndsWithTwoNibbleModeBytes) {
    test_verdicts.bidirectional = 1;
    set_read_pattern(0x26);
    adaptor.data_script = {0x77, 0x77, 0x77};
    EXPECT_EQ(fill_and_verify(0x2000, 3, 0x77), 0);

    mode1_write_phase(0x2000, 3, 0x77);
    mode_byte(0x80);
    control(0x27);
    control(0x26);
    delays(1);
    // The pattern is strobed as 27h then 26h, and from there bit 0 flips after each read: 27h,
    // 26h, 27h for three bytes. In mode 1 eight delays come before each data read, since the byte
    // must settle on the turned-round lines.
    uint8_t clock = 0x26;
    for (int i = 0; i < 3; ++i) {
        delays(8);
        expected.push_back(in(kData));
        clock ^= 1;
        control(clock);
    }
    // Wide reads are turned off before the block is ended and once more after it; the half-byte
    // path sends only the second of these.
    mode_byte(0x00);
    end_of_block_mode1();
    mode_byte(0x00);
    write(0x00, 0x22);
    expect_trace();
    // 00h before the block write, 00h after it, 80h for the wide read, then
    // 00h twice; the block write's 40h goes through the quiet strobe.
    const std::vector<uint8_t> modes{0x00, 0x40, 0x00, 0x80, 0x00, 0x00};
    EXPECT_EQ(mode_bytes(bench.trace(), kData), modes);
}

TEST_F(ControllerTraceTest, AFirstByteMismatchStopsTheReadButNotTheClosingSequence) {
    // 13h and 03h share their low half and differ in the high one. Both halves are read all the
    // same, then the loop stops, so the matching second answer is never fetched and only one pair
    // of status reads is expected.
    adaptor.answer_mode1(0x13);  // differs from the fill
    adaptor.answer_mode1(0x03);
    EXPECT_EQ(fill_and_verify(0x2000, 2, 0x03), 1);

    mode1_write_phase(0x2000, 2, 0x03);
    control(0x07);
    control(0x06);
    delays(1);
    expected.push_back(in(kStatus));
    control(0x07);
    expected.push_back(in(kStatus));
    control(0x06);
    end_of_block_mode1();
    mode_byte(0x00);
    write(0x00, 0x22);
    expect_trace();
    EXPECT_EQ(bench.port(0).control_latch() & 0x3F, 0x1B);
}

TEST_F(ControllerTraceTest, WideMismatchStillTurnsWideReadsOffTwice) {
    test_verdicts.bidirectional = 1;
    set_read_pattern(0x66);
    // The first byte matches and the second does not, so two of the four bytes are read.
    adaptor.data_script = {0x03, 0x00};
    EXPECT_EQ(fill_and_verify(0x2000, 4, 0x03), 1);
    // Two bytes read, the second differs: the loop ends there.
    EXPECT_EQ(count_accesses(bench.trace(), false, kData), 2u);
    const std::vector<uint8_t> modes{0x00, 0x40, 0x00, 0x80, 0x00, 0x00};
    EXPECT_EQ(mode_bytes(bench.trace(), kData), modes);
    EXPECT_EQ(bench.port(0).control_latch() & 0x3F, 0x1B);
}

TEST_F(ControllerTraceTest, OnlyVerdict1SelectsWideReads) {
    for (const uint8_t verdict : {0, 2}) {
        SCOPED_TRACE(int{verdict});
        test_verdicts.bidirectional = verdict;
        set_read_pattern(0x26);
        // Each pass uses up two answers, so they are queued again for each verdict. Two bytes in
        // halves make the four status reads counted below, with no data read and no 80h among the
        // mode bytes.
        adaptor.answer_mode1(0x03);
        adaptor.answer_mode1(0x03);
        bench.start_trace();
        EXPECT_EQ(fill_and_verify(0x2000, 2, 0x03), 0);
        EXPECT_EQ(count_accesses(bench.trace(), false, kData), 0u);
        EXPECT_EQ(count_accesses(bench.trace(), false, kStatus), 4u);
        EXPECT_TRUE(mode_bytes(bench.trace(), kData) ==
                    (std::vector<uint8_t>{0x00, 0x40, 0x00, 0x00}));
    }
}

TEST_F(ControllerTraceTest, Mode2HalfByteTransfer) {
    use_mode(LinkMode::Mode2);
    bench.start_trace();
    for (int i = 0; i < 2; ++i) adaptor.answer_mode2(0xC3);
    EXPECT_EQ(fill_and_verify(0x4000, 2, 0xC3), 0);

    mode2_write_phase(0x4000, 2, 0xC3);
    control(0x07);
    control(0x06);
    delays(1);
    for (int i = 0; i < 2; ++i) {
        expected.push_back(in(kStatus));
        control(0x07);
        expected.push_back(in(kStatus));
        control(0x06);
        // Mode 2 pauses after each byte, where mode 1 goes straight on. It also ends without a
        // mode byte or a closing command write.
        delays(2);
    }
    end_of_block_mode2();
    expect_trace();
    // Interrupts are locked only inside the register accesses.
    size_t unlocked = 0;
    for (const PortAccess& a : bench.trace()) unlocked += a.interrupts_on;
    // Outside the register writes the transfer makes 24 data, control and status accesses even
    // before delays are counted, so 20 is a loose lower bound.
    EXPECT_GT(unlocked, 20u);
}

TEST_F(ControllerTraceTest, Mode2WideTransfer) {
    use_mode(LinkMode::Mode2);
    test_verdicts.bidirectional = 1;
    set_read_pattern(0x46 | 0x20);
    bench.start_trace();
    // One scripted byte serves three reads, so the test relies on the peripheral repeating E1h.
    adaptor.data_script = {0xE1};
    EXPECT_EQ(fill_and_verify(0x2000, 3, 0xE1), 0);

    mode2_write_phase(0x2000, 3, 0xE1);
    mode_byte(0x80);
    control(0x67);
    control(0x66);
    delays(1);
    uint8_t clock = 0x66;
    for (int i = 0; i < 3; ++i) {
        expected.push_back(in(kData));
        clock ^= 1;
        control(clock);
        delays(2);
    }
    // The order is the reverse of mode 1: the block is ended first, and wide reads are then turned
    // off just once.
    end_of_block_mode2();
    mode_byte(0x00);
    expect_trace();
}

TEST_F(ControllerTraceTest, InitControllerWritesTheSetUpInOrder) {
    const uint8_t station[6] = {0x00, 0x54, 0x56, 0x11, 0x52, 0x03};
    for (int i = 0; i < 6; ++i) adaptor_link.station_address[i] = station[i];
    const uint32_t ticks_before = bench.machine().tick_count();
    init_controller();

    control(0x18);
    delays(8);
    control(0x1B);
    delays(8);
    const std::pair<uint8_t, uint8_t> long_settle[] = {{0x00, 0x21}, {0x0E, 0x40}, {0x0A, 0x00},
                                                       {0x0B, 0x00}, {0x0C, 0x00}, {0x0D, 0x02}};
    for (const auto& [reg, value] : long_settle) {
        write(reg, value);
        delays(8);
    }
    // Register numbers depend on the page chosen through register 00h. After 61h, register 07h
    // takes 27h; after 21h, the same number takes FFh. The station address follows the second 61h,
    // in registers 01h to 06h, so moving a command write would send these bytes elsewhere.
    const std::pair<uint8_t, uint8_t> short_settle[] = {
        {0x01, 0x26}, {0x03, 0x26}, {0x02, 0x40}, {0x00, 0x61}, {0x07, 0x27},
        {0x00, 0x21}, {0x04, 0x20}, {0x07, 0xFF}, {0x0F, 0x00}, {0x00, 0x61},
        {0x01, 0x00}, {0x02, 0x54}, {0x03, 0x56}, {0x04, 0x11}, {0x05, 0x52},
        {0x06, 0x03}, {0x00, 0x21}, {0x00, 0x22}, {0x0D, 0x00}};
    for (const auto& [reg, value] : short_settle) {
        write(reg, value);
        delays(4);
    }
    expect_trace();
    for (const PortAccess& a : bench.trace()) EXPECT_FALSE(a.interrupts_on);
    EXPECT_EQ(save_interrupts(), 1);
    // The long waits make no port access, so the trace would not show one that was dropped. The
    // tick count does.
    EXPECT_GE(bench.machine().tick_count() - ticks_before, 9u);
}

TEST_F(ControllerTraceTest, ReadStationAddressReadsPar0ToPar5InPage1) {
    const uint8_t par[6] = {0x02, 0x60, 0x8C, 0x01, 0x02, 0x03};
    // The answers are queued in reading order and all differ, so a register read out of turn would
    // put a wrong byte in controller_address.
    for (const uint8_t byte : par) adaptor.answer_mode1(byte);
    read_station_address();

    write(0x00, 0x61);
    delays(4);
    for (uint8_t reg = 1; reg <= 6; ++reg) {
        read(reg);
        delays(4);
    }
    // These four delays come on top of the four after the last read, so eight pass before the
    // controller is put back to page 0 and started.
    delays(4);
    write(0x00, 0x22);
    expect_trace();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(adaptor_link.controller_address[i], par[i]);
    for (const PortAccess& a : bench.trace()) EXPECT_FALSE(a.interrupts_on);
    EXPECT_EQ(save_interrupts(), 1);
}

}  // namespace
