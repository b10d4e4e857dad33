// Remote DMA through the block clocks: the utility's fill and read back in
// both widths and both link modes, RSAR and RBCR counting, RDC, the RAM map
// of the two board sizes, a stuck bit, and the mode latch that switches
// 8-bit reads.
#include <gtest/gtest.h>

#include <vector>

#include "adaptor/adaptor_fixture.h"
#include "diagnostics/test_verdicts.h"
#include "link/controller_access.h"
#include "link/controller_registers.h"
#include "link/link_control.h"
#include "link/unit_detection.h"

namespace adaptor_test {
namespace {

constexpr uint8_t kIsrRdc = 0x40;
constexpr uint8_t kRegCurrentRemote0 = 0x08;  // CRDA0 (read)
constexpr uint8_t kRegCurrentRemote1 = 0x09;  // CRDA1 (read)

enum class ReadWidth : uint8_t { HalfByte, EightBit };

// The block reads of fill_and_verify from now on: half bytes on the status
// lines, or 8 bits on the data lines with the port's read clock `pattern`.
void read_with(ReadWidth width, uint8_t pattern = kInitialReadPattern) {
    test_verdicts.bidirectional =
        width == ReadWidth::EightBit ? PortBidirectional : PortUnidirectional;
    set_read_pattern(pattern);
}

std::vector<uint8_t> pattern_bytes(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 37 + (i >> 3));
    return bytes;
}

// True when the adaptor's RAM holds `value` at every address of the range.
bool ram_holds(AdaptorBench& bench, uint16_t address, uint16_t count, uint8_t value) {
    for (uint32_t i = 0; i < count; ++i) {
        if (bench.adaptor().ram().read(static_cast<uint16_t>(address + i)) != value) return false;
    }
    return true;
}

// What the utility never does: `count` bytes read back for their values,
// half a byte per status read, with remote read already set up (link mode
// 1). The link stays in the block function; the next register access
// leaves it.
std::vector<uint8_t> read_half_bytes(AdaptorBench& bench, uint16_t count) {
    bench.out_control(kControlNibbleReadHigh);
    bench.out_control(kControlNibbleRead);
    std::vector<uint8_t> bytes;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t first = bench.in_status();
        bench.out_control(kControlNibbleReadHigh);
        const uint8_t second = bench.in_status();
        bench.out_control(kControlNibbleRead);
        bytes.push_back(assemble_mode1_byte(first, second));
    }
    return bytes;
}

struct BoardCase {
    uint8_t link;
    LinkMode::Value mode;
    ReadWidth width;
    uint8_t pattern;
};

class BlockRoundTrip : public ::testing::TestWithParam<BoardCase> {};

TEST_P(BlockRoundTrip, BytesWrittenByTheBlockClockReadBackAtTheSameAddress) {
    sim::AdaptorConfig config;
    config.link = GetParam().link;
    AdaptorBench bench(config, GetParam().mode);
    init_controller();
    read_with(GetParam().width, GetParam().pattern);
    constexpr uint16_t kStart = 0x2345;
    // Three neighbouring runs of one byte each, every address of a run
    // written by one transfer.
    const uint8_t fills[] = {0xC5, 0x3A, 0x71};
    constexpr uint16_t kRun = 100;
    for (int i = 0; i < 3; ++i) {
        const uint16_t at = static_cast<uint16_t>(kStart + i * kRun);
        EXPECT_EQ(fill_and_verify(at, kRun, fills[i]), 0) << "run " << i;
        EXPECT_TRUE(ram_holds(bench, at, kRun, fills[i])) << "run " << i;
    }
    // Each byte of the pattern goes out and comes back as the first of a
    // two-byte fill one address further on: the byte before it holds the
    // pattern's previous byte and the one after it nothing yet, so a
    // transfer one address off in either direction meets another byte.
    const std::vector<uint8_t> bytes = pattern_bytes(300, 0x5C);
    for (size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_EQ(fill_and_verify(static_cast<uint16_t>(kStart + i), 2, bytes[i]), 0) << i;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_EQ(bench.adaptor().ram().read(static_cast<uint16_t>(kStart + i)), bytes[i]) << i;
    }
    EXPECT_EQ(bench.adaptor().ram().read(kStart + 300), bytes.back());
    // Every byte value goes and comes back.
    for (int value = 0; value < 256; ++value) {
        ASSERT_EQ(fill_and_verify(0x3000, 3, static_cast<uint8_t>(value)), 0) << value;
    }
    // The neighbours were not touched.
    EXPECT_EQ(bench.adaptor().ram().read(kStart - 1), 0x00);
    EXPECT_EQ(bench.adaptor().ram().read(kStart + 301), 0x00);
}

INSTANTIATE_TEST_SUITE_P(BothTypesBothWidths, BlockRoundTrip,
                         ::testing::Values(BoardCase{1, LinkMode::Mode1, ReadWidth::HalfByte, 0x06},
                                           BoardCase{1, LinkMode::Mode1, ReadWidth::EightBit, 0x26},
                                           BoardCase{2, LinkMode::Mode2, ReadWidth::HalfByte, 0x06},
                                           BoardCase{2, LinkMode::Mode2, ReadWidth::EightBit,
                                                     0x66}));

TEST(RemoteDma, AddressCountsUpCountDownAndRdcIsSetWhenTheCountRunsOut) {
    AdaptorBench bench;
    init_controller();
    EXPECT_EQ(read_register(kRegInterruptStatus) & kIsrRdc, 0);
    set_remote_dma(0x2100, 3);
    write_register(kRegCommand, kCmdRemoteWrite);
    // A transfer the utility never makes: two bytes of three, then stopped.
    bench.out_control(kControlBlockWriteHigh);
    bench.out_control(kControlBlockWrite);  // arms the transfer
    bench.out_data(0x11);
    bench.out_control(kControlBlockWriteHigh);
    bench.out_data(0x22);
    bench.out_control(kControlBlockWrite);
    EXPECT_EQ(bench.adaptor().controller().remote_address(), 0x2102);
    EXPECT_EQ(bench.adaptor().controller().remote_count(), 1);
    EXPECT_EQ(read_register(kRegCurrentRemote0), 0x02);
    EXPECT_EQ(read_register(kRegCurrentRemote1), 0x21);
    EXPECT_EQ(read_register(kRegInterruptStatus) & kIsrRdc, 0);

    // The register accesses left the block function; back in it, the
    // first change arms again.
    bench.out_control(kControlBlockWriteHigh);
    bench.out_control(kControlBlockWrite);
    bench.out_data(0x33);
    bench.out_control(kControlBlockWriteHigh);
    bench.out_data(0x44);  // beyond the count: nothing more is taken
    bench.out_control(kControlBlockWrite);
    EXPECT_EQ(read_register(kRegInterruptStatus) & kIsrRdc, kIsrRdc);
    EXPECT_EQ(bench.adaptor().ram().read(0x2102), 0x33);
    EXPECT_EQ(bench.adaptor().ram().read(0x2103), 0x00);
    write_register(kRegInterruptStatus, kIsrRdc);
    EXPECT_EQ(read_register(kRegInterruptStatus) & kIsrRdc, 0);
}

TEST(RemoteDma, WithoutCompletionTheDataStillMovesButRdcNeverComes) {
    sim::AdaptorConfig config;
    config.faults = {sim::AdaptorFault::NoRdc};
    AdaptorBench bench(config);
    init_controller();
    EXPECT_EQ(fill_and_verify(0x2000, 64, 0x5A), 0);
    EXPECT_EQ(read_register(kRegInterruptStatus) & kIsrRdc, 0);
}

TEST(RemoteDma, AnEightKilobyteBoardAnswersAt2000hOnly) {
    sim::AdaptorConfig config;
    config.ram_kb = 8;
    AdaptorBench bench(config);
    init_controller();
    EXPECT_EQ(fill_and_verify(0x2000, 0x2000, 0x03), 0);
    EXPECT_EQ(fill_and_verify(0x0000, 0x2000, 0x03), 1);
    // Below 2000h and from 4000h up nothing answers: the lines read FFh
    // and nothing written there stays.
    EXPECT_EQ(fill_and_verify(0x1FFE, 2, 0x03), 1);
    EXPECT_EQ(fill_and_verify(0x1FFE, 2, 0xFF), 0);
    EXPECT_EQ(fill_and_verify(0x2000, 2, 0x03), 0);
    EXPECT_EQ(fill_and_verify(0x3FFE, 2, 0x03), 0);
    EXPECT_EQ(fill_and_verify(0x4000, 2, 0x03), 1);
    EXPECT_EQ(fill_and_verify(0x4000, 2, 0xFF), 0);
    set_remote_dma(0x1FFE, 4);
    write_register(kRegCommand, kCmdRemoteRead);
    EXPECT_EQ(read_half_bytes(bench, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0x03, 0x03}));
    set_remote_dma(0x3FFE, 4);
    write_register(kRegCommand, kCmdRemoteRead);
    EXPECT_EQ(read_half_bytes(bench, 4), (std::vector<uint8_t>{0x03, 0x03, 0xFF, 0xFF}));
}

TEST(RemoteDma, AThirtyTwoKilobyteBoardFillsTheLowHalfOfTheAddressSpace) {
    AdaptorBench bench;
    init_controller();
    read_with(ReadWidth::EightBit, 0x66);
    EXPECT_EQ(fill_and_verify(0x0000, 0x8000, 0xFF), 0);
    read_with(ReadWidth::HalfByte);
    EXPECT_EQ(fill_and_verify(0x0000, 0x2000, 0x03), 0);
    EXPECT_EQ(fill_and_verify(0x7FFE, 1, 0xA1), 0);
    EXPECT_EQ(fill_and_verify(0x7FFF, 1, 0xA2), 0);
    EXPECT_EQ(fill_and_verify(0x8000, 2, 0xA3), 1);
    EXPECT_EQ(fill_and_verify(0x8000, 2, 0xFF), 0);
    set_remote_dma(0x7FFE, 4);
    write_register(kRegCommand, kCmdRemoteRead);
    EXPECT_EQ(read_half_bytes(bench, 4), (std::vector<uint8_t>{0xA1, 0xA2, 0xFF, 0xFF}));
}

TEST(RemoteDma, TheAddressWrapsFromFfffhTo0000h) {
    AdaptorBench bench;
    init_controller();
    // FFFEh and FFFFh have no RAM behind them; the count carries on at 0000h.
    EXPECT_EQ(fill_and_verify(0xFFFE, 4, 0x5A), 1);
    EXPECT_EQ(bench.adaptor().ram().read(0x0000), 0x5A);
    EXPECT_EQ(bench.adaptor().ram().read(0x0001), 0x5A);
    EXPECT_EQ(bench.adaptor().ram().read(0x0002), 0x00);
    // Read back from FFFFh: FFh there, then what 0000h and 0001h hold.
    EXPECT_EQ(fill_and_verify(0x0000, 1, 0x03), 0);
    EXPECT_EQ(fill_and_verify(0x0001, 1, 0x04), 0);
    set_remote_dma(0xFFFF, 3);
    write_register(kRegCommand, kCmdRemoteRead);
    EXPECT_EQ(read_half_bytes(bench, 3), (std::vector<uint8_t>{0xFF, 0x03, 0x04}));
}

TEST(RemoteDma, AStuckBitShowsAtItsAddressOnly) {
    sim::AdaptorConfig config;
    config.faults = {sim::AdaptorFault::RamFail};
    config.ram_fail_address = 0x5A5A;
    config.ram_fail_bit = 6;
    config.ram_fail_stuck_high = true;
    AdaptorBench bench(config);
    init_controller();
    EXPECT_EQ(fill_and_verify(0x2000, 0x2000, 0x03), 0);
    EXPECT_EQ(fill_and_verify(0x4000, 0x1A5A, 0x03), 0);
    EXPECT_EQ(fill_and_verify(0x5A5B, 0x25A5, 0x03), 0);
    EXPECT_EQ(fill_and_verify(0x5A5A, 1, 0x03), 1);
    EXPECT_EQ(fill_and_verify(0x5A00, 0x100, 0xFF), 0);  // bit set anyway
    // In 8-bit reads too, only 5A5Ah reads 40h for 00h.
    read_with(ReadWidth::EightBit, 0x66);
    EXPECT_EQ(fill_and_verify(0x5A58, 2, 0x00), 0);
    EXPECT_EQ(fill_and_verify(0x5A5A, 1, 0x00), 1);
    EXPECT_EQ(fill_and_verify(0x5A5A, 1, 0x40), 0);
    EXPECT_EQ(fill_and_verify(0x5A5B, 2, 0x00), 0);
}

TEST(RemoteDma, TheDefaultRamFaultFailsTheFirstEightKilobytes) {
    sim::AdaptorConfig config;
    config.faults = {sim::AdaptorFault::RamFail};
    AdaptorBench bench(config);
    init_controller();
    EXPECT_EQ(fill_and_verify(0x2000, 0x2000, 0x03), 1);
}

TEST(ModeLatch, TheBoardDrivesTheDataLinesOnlyInEightBitBlockReads) {
    AdaptorBench bench;
    init_controller();
    EXPECT_EQ(fill_and_verify(0x3000, 1, 0x0F), 0);
    EXPECT_EQ(bench.adaptor().mode_byte(), 0x00);

    // One edge of an 8-bit read clock (lines turned to inputs) on a remote
    // read of 3000h, and what the port then reads on its data lines.
    const auto first_read_clock = [&bench] {
        set_remote_dma(0x3000, 2);
        write_register(kRegCommand, kCmdRemoteRead);
        bench.out_control(0x67);
        bench.out_control(0x66);
        return bench.in_data();
    };
    // Mode byte 00h: nothing drives the lines.
    EXPECT_EQ(first_read_clock(), 0xFF);
    EXPECT_EQ(bench.adaptor().controller().remote_count(), 1);  // the byte went out in halves

    write_mode_byte(kModeByteWide);
    EXPECT_EQ(bench.adaptor().mode_byte(), 0x80);
    EXPECT_EQ(first_read_clock(), 0x0F);
    // Leaving the read function releases the lines.
    bench.out_control(kControlRest);
    EXPECT_EQ(bench.adaptor().data_lines_pulled(), 0xFF);
    // Reset clears the latch.
    reset_adaptor();
    EXPECT_EQ(bench.adaptor().mode_byte(), 0x00);
}

TEST(ModeLatch, ThePcSeesTheDrivenByteOnlyWhereItsPortTurnsTheLinesToInputs) {
    {
        sim::MachineConfig config = machine_with(sim::AdaptorConfig());
        config.lpt[0].input_mask = 0xE0;  // this port turns its lines only with 26h
        config.lpt[0].input_value = 0x20;
        AdaptorBench bench(config);
        init_controller();
        EXPECT_EQ(fill_and_verify(0x2000, 16, 0x03), 0);
        read_with(ReadWidth::EightBit, 0x66);
        EXPECT_EQ(fill_and_verify(0x2000, 16, 0x03), 1);
        read_with(ReadWidth::EightBit, 0x26);
        EXPECT_EQ(fill_and_verify(0x2000, 16, 0x03), 0);
    }
    // An open-collector port that keeps driving sees the pull while its
    // latch holds FFh, as the mode-1 mode byte write leaves it.
    sim::MachineConfig config = machine_with(sim::AdaptorConfig());
    config.lpt[0].input_mask = 0;
    config.lpt[0].input_value = 0;
    config.lpt[0].open_collector = true;
    AdaptorBench bench(config);
    init_controller();
    read_with(ReadWidth::EightBit, 0x06);
    EXPECT_EQ(fill_and_verify(0x2000, 16, 0x03), 0);
    read_with(ReadWidth::EightBit, 0x26);
    EXPECT_EQ(fill_and_verify(0x2000, 16, 0x03), 0) << "the direction bit does nothing here";
}

}  // namespace
}  // namespace adaptor_test
