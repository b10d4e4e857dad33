// Remote DMA through the block clocks: write and read back in both widths
// and both link modes, RSAR and RBCR counting, RDC, the RAM map of the two
// board sizes, a stuck bit, and the mode latch that switches 8-bit reads.
#include <gtest/gtest.h>

#include <vector>

#include "tests/adaptor/pc_side.h"

namespace adaptor_test {
namespace {

std::vector<uint8_t> pattern_bytes(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 37 + (i >> 3));
    return bytes;
}

struct BoardCase {
    uint8_t link;
    LinkMode mode;
    ReadWidth width;
    uint8_t pattern;
};

class BlockRoundTrip : public ::testing::TestWithParam<BoardCase> {};

TEST_P(BlockRoundTrip, BytesWrittenByTheBlockClockReadBackAtTheSameAddress) {
    sim::AdaptorConfig config;
    config.link = GetParam().link;
    PortHarness port(config);
    PcSide pc(port, GetParam().mode);
    pc.init_controller();
    const std::vector<uint8_t> bytes = pattern_bytes(300, 0x5C);
    pc.block_write(0x2345, bytes);
    EXPECT_EQ(pc.block_read(0x2345, 300, GetParam().width, GetParam().pattern), bytes);
    // The neighbours were not touched.
    EXPECT_EQ(port.adaptor.ram().read(0x2344), 0x00);
    EXPECT_EQ(port.adaptor.ram().read(0x2345 + 300), 0x00);
}

INSTANTIATE_TEST_SUITE_P(BothTypesBothWidths, BlockRoundTrip,
                         ::testing::Values(BoardCase{1, LinkMode::One, ReadWidth::HalfByte, 0x06},
                                           BoardCase{1, LinkMode::One, ReadWidth::EightBit, 0x26},
                                           BoardCase{2, LinkMode::Two, ReadWidth::HalfByte, 0x06},
                                           BoardCase{2, LinkMode::Two, ReadWidth::EightBit, 0x66}));

TEST(RemoteDma, AddressCountsUpCountDownAndRdcIsSetWhenTheCountRunsOut) {
    PortHarness port;
    PcSide pc(port, LinkMode::One);
    pc.init_controller();
    EXPECT_EQ(pc.read_register(kIsr) & kIsrRdc, 0);
    pc.set_remote_dma(0x2100, 3);
    pc.write_register(kCr, kCrRemoteWrite);
    port.out_control(kCtlBlockWrite);
    port.out_control(kCtlBlockWrite & 0xFE);  // arms the transfer
    port.out_data(0x11);
    port.out_control(kCtlBlockWrite);
    port.out_data(0x22);
    port.out_control(kCtlBlockWrite & 0xFE);
    EXPECT_EQ(port.adaptor.controller().remote_address(), 0x2102);
    EXPECT_EQ(port.adaptor.controller().remote_count(), 1);
    EXPECT_EQ(pc.read_register(0x08), 0x02);  // CRDA0
    EXPECT_EQ(pc.read_register(0x09), 0x21);  // CRDA1
    EXPECT_EQ(pc.read_register(kIsr) & kIsrRdc, 0);

    // The register accesses left the block function; back in it, the
    // first change arms again.
    port.out_control(kCtlBlockWrite);
    port.out_control(kCtlBlockWrite & 0xFE);
    port.out_data(0x33);
    port.out_control(kCtlBlockWrite);
    port.out_data(0x44);  // beyond the count: nothing more is taken
    port.out_control(kCtlBlockWrite & 0xFE);
    EXPECT_EQ(pc.read_register(kIsr) & kIsrRdc, kIsrRdc);
    EXPECT_EQ(port.adaptor.ram().read(0x2102), 0x33);
    EXPECT_EQ(port.adaptor.ram().read(0x2103), 0x00);
    pc.write_register(kIsr, kIsrRdc);
    EXPECT_EQ(pc.read_register(kIsr) & kIsrRdc, 0);
}

TEST(RemoteDma, WithoutCompletionTheDataStillMovesButRdcNeverComes) {
    sim::AdaptorConfig config;
    config.faults = {sim::AdaptorFault::NoRdc};
    PortHarness port(config);
    PcSide pc(port, LinkMode::One);
    pc.init_controller();
    EXPECT_EQ(pc.fill_and_verify(0x2000, 64, 0x5A, ReadWidth::HalfByte), 0);
    EXPECT_EQ(pc.read_register(kIsr) & kIsrRdc, 0);
}

TEST(RemoteDma, AnEightKilobyteBoardAnswersAt2000hOnly) {
    sim::AdaptorConfig config;
    config.ram_kb = 8;
    PortHarness port(config);
    PcSide pc(port, LinkMode::One);
    pc.init_controller();
    EXPECT_EQ(pc.fill_and_verify(0x2000, 0x2000, 0x03, ReadWidth::HalfByte), 0);
    EXPECT_EQ(pc.fill_and_verify(0x0000, 0x2000, 0x03, ReadWidth::HalfByte), 1);
    EXPECT_EQ(pc.block_read(0x1FFE, 4, ReadWidth::HalfByte),
              (std::vector<uint8_t>{0xFF, 0xFF, 0x03, 0x03}));
    EXPECT_EQ(pc.block_read(0x3FFE, 4, ReadWidth::HalfByte),
              (std::vector<uint8_t>{0x03, 0x03, 0xFF, 0xFF}));
}

TEST(RemoteDma, AThirtyTwoKilobyteBoardFillsTheLowHalfOfTheAddressSpace) {
    PortHarness port;
    PcSide pc(port, LinkMode::One);
    pc.init_controller();
    EXPECT_EQ(pc.fill_and_verify(0x0000, 0x8000, 0xFF, ReadWidth::EightBit, 0x66), 0);
    EXPECT_EQ(pc.fill_and_verify(0x0000, 0x2000, 0x03, ReadWidth::HalfByte), 0);
    pc.block_write(0x7FFE, {0xA1, 0xA2, 0xA3, 0xA4});
    EXPECT_EQ(pc.block_read(0x7FFE, 4, ReadWidth::HalfByte),
              (std::vector<uint8_t>{0xA1, 0xA2, 0xFF, 0xFF}));
}

TEST(RemoteDma, TheAddressWrapsFromFfffhTo0000h) {
    PortHarness port;
    PcSide pc(port, LinkMode::One);
    pc.init_controller();
    pc.block_write(0xFFFE, {0x01, 0x02, 0x03, 0x04});
    EXPECT_EQ(port.adaptor.ram().read(0x0000), 0x03);
    EXPECT_EQ(port.adaptor.ram().read(0x0001), 0x04);
    EXPECT_EQ(pc.block_read(0xFFFF, 3, ReadWidth::HalfByte),
              (std::vector<uint8_t>{0xFF, 0x03, 0x04}));
}

TEST(RemoteDma, AStuckBitShowsAtItsAddressOnly) {
    sim::AdaptorConfig config;
    config.faults = {sim::AdaptorFault::RamFail};
    config.ram_fail_address = 0x5A5A;
    config.ram_fail_bit = 6;
    config.ram_fail_stuck_high = true;
    PortHarness port(config);
    PcSide pc(port, LinkMode::One);
    pc.init_controller();
    EXPECT_EQ(pc.fill_and_verify(0x2000, 0x2000, 0x03, ReadWidth::HalfByte), 0);
    EXPECT_EQ(pc.fill_and_verify(0x4000, 0x1A5A, 0x03, ReadWidth::HalfByte), 0);
    EXPECT_EQ(pc.fill_and_verify(0x5A5B, 0x25A5, 0x03, ReadWidth::HalfByte), 0);
    EXPECT_EQ(pc.fill_and_verify(0x5A5A, 1, 0x03, ReadWidth::HalfByte), 1);
    EXPECT_EQ(pc.fill_and_verify(0x5A00, 0x100, 0xFF, ReadWidth::HalfByte), 0);  // bit set anyway
    pc.block_write(0x5A58, {0x00, 0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(pc.block_read(0x5A58, 5, ReadWidth::EightBit, 0x66),
              (std::vector<uint8_t>{0x00, 0x00, 0x40, 0x00, 0x00}));
}

TEST(RemoteDma, TheDefaultRamFaultFailsTheFirstEightKilobytes) {
    sim::AdaptorConfig config;
    config.faults = {sim::AdaptorFault::RamFail};
    PortHarness port(config);
    PcSide pc(port, LinkMode::One);
    pc.init_controller();
    EXPECT_EQ(pc.fill_and_verify(0x2000, 0x2000, 0x03, ReadWidth::HalfByte), 1);
}

TEST(ModeLatch, TheBoardDrivesTheDataLinesOnlyInEightBitBlockReads) {
    PortHarness port;
    PcSide pc(port, LinkMode::One);
    pc.init_controller();
    pc.block_write(0x3000, {0x0F, 0x00});
    EXPECT_EQ(port.adaptor.mode_byte(), 0x00);

    // Mode byte 00h: a block read clock with the lines turned to inputs
    // finds nothing driving them.
    pc.set_remote_dma(0x3000, 2);
    pc.write_register(kCr, kCrRemoteRead);
    port.out_control(0x67);
    port.out_control(0x66);
    EXPECT_EQ(port.in_data(), 0xFF);
    EXPECT_EQ(port.adaptor.controller().remote_count(), 1);  // the byte went out in halves

    pc.write_mode_byte(0x80);
    EXPECT_EQ(port.adaptor.mode_byte(), 0x80);
    pc.set_remote_dma(0x3000, 2);
    pc.write_register(kCr, kCrRemoteRead);
    port.out_control(0x67);
    port.out_control(0x66);
    EXPECT_EQ(port.in_data(), 0x0F);
    // Leaving the read function releases the lines.
    port.out_control(kCtlRest);
    EXPECT_EQ(port.adaptor.data_lines_pulled(), 0xFF);
    // Reset clears the latch.
    pc.reset_adaptor();
    EXPECT_EQ(port.adaptor.mode_byte(), 0x00);
}

TEST(ModeLatch, ThePcSeesTheDrivenByteOnlyWhereItsPortTurnsTheLinesToInputs) {
    PortHarness port;
    port.input_mask = 0xE0;  // this port turns its lines only with 26h
    port.input_value = 0x20;
    PcSide pc(port, LinkMode::One);
    pc.init_controller();
    pc.block_write(0x2000, std::vector<uint8_t>(16, 0x03));
    EXPECT_NE(pc.block_read(0x2000, 16, ReadWidth::EightBit, 0x66), std::vector<uint8_t>(16, 0x03));
    EXPECT_EQ(pc.block_read(0x2000, 16, ReadWidth::EightBit, 0x26), std::vector<uint8_t>(16, 0x03));
    // An open-collector port that keeps driving sees the pull while its
    // latch holds FFh, as the mode-1 mode byte write leaves it.
    port.input_mask = 0;
    port.open_collector = true;
    EXPECT_EQ(pc.block_read(0x2000, 16, ReadWidth::EightBit, 0x06), std::vector<uint8_t>(16, 0x03));
}

}  // namespace
}  // namespace adaptor_test
