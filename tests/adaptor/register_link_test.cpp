// Register access over the link: both link modes on both adaptor types, the
// reset and probe answer, and the cross cases that must never answer.
#include <gtest/gtest.h>

#include "sim/adaptor/link_lines.h"
#include "tests/adaptor/pc_side.h"

namespace adaptor_test {
namespace {

sim::AdaptorConfig adaptor_of_type(uint8_t link) {
    sim::AdaptorConfig config;
    config.link = link;
    return config;
}

TEST(LinkFunctions, EveryControlPairOfThePcTablesSelectsItsFunction) {
    struct Case {
        uint8_t control;
        sim::LinkFunction function;
    };
    const Case cases[] = {
        {0x1B, sim::LinkFunction::DataStrobe},  {0x1A, sim::LinkFunction::DataStrobe},
        {0x0B, sim::LinkFunction::DataStrobe},  {0x0A, sim::LinkFunction::DataStrobe},
        {0x1D, sim::LinkFunction::WriteSelect}, {0x1C, sim::LinkFunction::WriteSelect},
        {0x15, sim::LinkFunction::ReadSelect},  {0x14, sim::LinkFunction::ReadSelect},
        {0x18, sim::LinkFunction::Reset},       {0x19, sim::LinkFunction::Reset},
        {0x13, sim::LinkFunction::ModeLatch},   {0x02, sim::LinkFunction::ModeLatch},
        {0x0F, sim::LinkFunction::BlockWrite},  {0x1E, sim::LinkFunction::BlockWrite},
        {0x07, sim::LinkFunction::BlockRead},   {0x66, sim::LinkFunction::BlockRead},
        {0x27, sim::LinkFunction::BlockRead},   {0x86, sim::LinkFunction::BlockRead},
        {0x10, sim::LinkFunction::EepromClock}, {0x11, sim::LinkFunction::EepromClock},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sim::link_function(sim::pins_from_control(c.control)), c.function)
            << "control " << std::hex << int(c.control);
    }
}

struct TypeAndMode {
    uint8_t link;
    LinkMode mode;
};

class OwnLinkMode : public ::testing::TestWithParam<TypeAndMode> {};

TEST_P(OwnLinkMode, EveryByteWrittenToAStationRegisterReadsBack) {
    PortHarness port(adaptor_of_type(GetParam().link));
    PcSide pc(port, GetParam().mode);
    pc.reset_adaptor();
    pc.write_register(kCr, kCrStopPage1);
    for (int value = 0; value < 256; ++value) {
        const uint8_t reg = static_cast<uint8_t>(kPar0 + value % 6);
        pc.write_register(reg, static_cast<uint8_t>(value));
        ASSERT_EQ(pc.read_register(reg), value) << "register " << int(reg);
    }
}

TEST_P(OwnLinkMode, AfterResetTheCommandRegisterAnswersTheProbe) {
    PortHarness port(adaptor_of_type(GetParam().link));
    PcSide pc(port, GetParam().mode);
    pc.reset_adaptor();
    EXPECT_EQ(pc.read_register(kCr), 0x21);  // stopped, remote DMA aborted, page 0
    pc.write_register(kCr, kCrStart);
    EXPECT_EQ(pc.read_register(kCr), 0x22);
    pc.write_register(kCr, kCrStop);
    EXPECT_EQ(pc.read_register(kCr), 0x21);
}

INSTANTIATE_TEST_SUITE_P(BothTypes, OwnLinkMode,
                         ::testing::Values(TypeAndMode{1, LinkMode::One},
                                           TypeAndMode{2, LinkMode::Two}));

TEST(Probe, TypeIAnswersTheModeOneReadAndTypeIITheModeTwoRead) {
    PortHarness type1(adaptor_of_type(1));
    PcSide pc1(type1, LinkMode::One);
    EXPECT_EQ(pc1.probe_unit(), 0);
    EXPECT_EQ(pc1.probe_unit(), 0);

    PortHarness type2(adaptor_of_type(2));
    PcSide pc2(type2, LinkMode::One);
    EXPECT_EQ(pc2.probe_unit(), 2);
    EXPECT_EQ(pc2.probe_unit(), 2);
}

TEST(Probe, TypeIIGivesTheModeOneReadAnotherByte) {
    PortHarness port(adaptor_of_type(2));
    PcSide pc(port, LinkMode::One);
    pc.reset_adaptor();
    pc.write_register_mode1(kCr, kCrStop);
    // 21h with its halves laid out the Type II way and assembled the Type I way.
    EXPECT_EQ(pc.read_register_mode1(kCr), 0x41);
    pc.write_register_mode1(kCr, 0x23);
    EXPECT_EQ(pc.read_register_mode1(kCr), 0x43);
}

TEST(Probe, TypeIHoldsItsLinesStillThroughTheModeTwoRead) {
    PortHarness port(adaptor_of_type(1));
    PcSide pc(port, LinkMode::One);
    pc.reset_adaptor();
    for (uint8_t command : {kCrStop, kCrStart, uint8_t{0x23}}) {
        // As in the probe: a mode-1 write, then the mode-2 read.
        pc.write_register_mode1(kCr, command);
        const uint8_t r = pc.read_register_mode2(kCr);
        EXPECT_EQ(pc.last_first_status(), pc.last_second_status());
        EXPECT_NE(r, 0x21);
        EXPECT_NE(r, 0x23);
    }
    // Mode-2 reads back to back run into the Type I cycle half way, and
    // still never give the answer.
    pc.write_register_mode1(kCr, kCrStop);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint8_t r = pc.read_register_mode2(kCr);
        EXPECT_NE(r, 0x21);
        EXPECT_NE(r, 0x23);
    }
}

TEST(Probe, NoAdaptorOnTheCableNeverAnswers) {
    PortHarness port(adaptor_of_type(1), /*plug_in=*/false);
    PcSide pc(port, LinkMode::One);
    EXPECT_EQ(pc.probe_unit(), 1);
    EXPECT_EQ(port.in_status(), 0x7F);  // every line floating high, BUSY inverted
}

TEST(Probe, StatusLinesThatHoldStillNeverAssembleToTheAnswer) {
    for (int s = 0; s < 256; ++s) {
        const uint8_t status = static_cast<uint8_t>(s);
        for (uint8_t r : {assemble_mode1(status, status), assemble_mode2(status, status)}) {
            EXPECT_NE(r, 0x21);
            EXPECT_NE(r, 0x23);
        }
    }
}

TEST(Probe, APartWhoseStartBitSurvivesAStopAnswers23h) {
    sim::AdaptorConfig config;
    config.stop_keeps_start = true;
    PortHarness port(config);
    PcSide pc(port, LinkMode::One);
    EXPECT_EQ(pc.probe_unit(), 0);  // after reset the controller was never started: 21h
    pc.write_register(kCr, kCrStart);
    pc.write_register(kCr, kCrStop);
    EXPECT_EQ(pc.read_register(kCr), 0x23);
}

TEST(RegisterLink, AStrobeWithNothingSelectedWritesNothing) {
    PortHarness port;
    PcSide pc(port, LinkMode::One);
    pc.reset_adaptor();
    pc.write_register(kCr, kCrStopPage1);
    pc.write_register(kPar0, 0x5A);
    // A bare data strobe with a register number on the lines.
    port.out_data(kPar0);
    port.out_control(kCtlStrobe);
    port.out_data(0xA5);
    port.out_control(kCtlRest);
    EXPECT_EQ(pc.read_register(kPar0), 0x5A);
}

TEST(RegisterLink, OnlyTheLowFourDataLinesSelectARegister) {
    PortHarness port;
    PcSide pc(port, LinkMode::One);
    pc.reset_adaptor();
    pc.write_register(kCr, kCrStopPage1);
    pc.write_register(0xF3, 0x77);  // decodes as PAR2
    EXPECT_EQ(pc.read_register(kPar0 + 2), 0x77);
}

TEST(RegisterLink, ResetClearsTheControllerButNotItsStationAddress) {
    PortHarness port;
    PcSide pc(port, LinkMode::One);
    pc.reset_adaptor();
    pc.write_register(kCr, kCrStart);
    pc.write_register(kImr, 0x3F);
    pc.write_register(kCr, kCrStopPage1);
    pc.write_register(kPar0, 0x9C);
    pc.reset_adaptor();
    EXPECT_EQ(pc.read_register(kCr), 0x21);
    EXPECT_EQ(pc.read_register(kIsr), 0x80);
    pc.write_register(kCr, 0xA1);  // page 2: the set-up registers read back
    EXPECT_EQ(pc.read_register(kImr), 0x00);
    EXPECT_EQ(pc.read_register(kDcr), 0x04);
    pc.write_register(kCr, kCrStopPage1);
    EXPECT_EQ(pc.read_register(kPar0), 0x9C);
}

}  // namespace
}  // namespace adaptor_test
