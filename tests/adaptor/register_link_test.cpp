// Register access over the link: both link modes on both adaptor types, the
// reset and probe answer, and the cross cases that must never answer.
#include <gtest/gtest.h>

#include "adaptor/adaptor_fixture.h"
#include "link/controller_registers.h"
#include "link/link_control.h"
#include "link/unit_detection.h"
#include "sim/adaptor/link_lines.h"

namespace adaptor_test {
namespace {

// The interrupt mask and data configuration registers, read back in page 2.
constexpr uint8_t kCmdStopPage2 = 0xA1;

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
    // Bits 5 to 7 take no part in the choice: 66h and 86h both have 06h in their low five bits and
    // 27h has 07h, and all select BlockRead. An 8-bit read can therefore turn the port's lines
    // with bit 5 and stay in the same function.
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

// A board type with the link mode the PC side uses for it. The suite below runs the matching
// pairs, type 1 with mode 1 and type 2 with mode 2; the crossed pairs belong to the Probe tests.
struct TypeAndMode {
    uint8_t link;
    LinkMode::Value mode;
};

class OwnLinkMode : public ::testing::TestWithParam<TypeAndMode> {};

TEST_P(OwnLinkMode, EveryByteWrittenToAStationRegisterReadsBack) {
    AdaptorBench bench(adaptor_of_type(GetParam().link), GetParam().mode);
    reset_adaptor();
    // The station registers are reached in page 1, so the page is chosen before the loop and stays
    // in force throughout it.
    write_register(kRegCommand, kCmdStopPage1);
    // An int counter, because a uint8_t would wrap at 255 and never end the loop. The remainder
    // walks the six station registers: value 8 goes to the third, value 255 to the fourth.
    for (int value = 0; value < 256; ++value) {
        const uint8_t reg = static_cast<uint8_t>(kRegPhysicalAddress0 + value % 6);
        write_register(reg, static_cast<uint8_t>(value));
        ASSERT_EQ(read_register(reg), value) << "register " << int(reg);
    }
}

TEST_P(OwnLinkMode, AfterResetTheCommandRegisterAnswersTheProbe) {
    AdaptorBench bench(adaptor_of_type(GetParam().link), GetParam().mode);
    reset_adaptor();
    EXPECT_EQ(read_register(kRegCommand), 0x21);  // stopped, remote DMA aborted, page 0
    write_register(kRegCommand, kCmdStartPage0);
    EXPECT_EQ(read_register(kRegCommand), 0x22);
    write_register(kRegCommand, kCmdStopPage0);
    EXPECT_EQ(read_register(kRegCommand), 0x21);
}

INSTANTIATE_TEST_SUITE_P(BothTypes, OwnLinkMode,
                         ::testing::Values(TypeAndMode{1, LinkMode::Mode1},
                                           TypeAndMode{2, LinkMode::Mode2}));

TEST(Probe, TypeIAnswersTheModeOneReadAndTypeIITheModeTwoRead) {
    {
        AdaptorBench type1(adaptor_of_type(1));
        EXPECT_EQ(probe_unit(), ProbeAnsweredMode1);
        EXPECT_EQ(probe_unit(), ProbeAnsweredMode1);
    }
    AdaptorBench type2(adaptor_of_type(2));
    EXPECT_EQ(probe_unit(), ProbeAnsweredMode2);
    EXPECT_EQ(probe_unit(), ProbeAnsweredMode2);
}

TEST(Probe, TypeIIGivesTheModeOneReadAnotherByte) {
    AdaptorBench bench(adaptor_of_type(2));
    reset_adaptor();
    write_register_mode1(kRegCommand, kCmdStopPage0);
    // 21h with its halves laid out the Type II way and assembled the Type I way.
    EXPECT_EQ(read_register_mode1(kRegCommand), 0x41);
    write_register_mode1(kRegCommand, 0x23);
    EXPECT_EQ(read_register_mode1(kRegCommand), 0x43);
}

TEST(Probe, TypeIHoldsItsLinesStillThroughTheModeTwoRead) {
    AdaptorBench bench(adaptor_of_type(1));
    reset_adaptor();
    // The list needs one element type: a bare 0x23 would be an int beside the uint8_t constants
    // and would not compile.
    for (uint8_t command : {kCmdStopPage0, kCmdStartPage0, uint8_t{0x23}}) {
        // As in the probe: a mode-1 write, then the mode-2 read.
        write_register_mode1(kRegCommand, command);
        bench.start_trace();
        const uint8_t r = read_register_mode2(kRegCommand);
        const std::vector<uint8_t> statuses = status_reads(bench.trace());
        ASSERT_EQ(statuses.size(), 2u);
        EXPECT_EQ(statuses[0], statuses[1]);
        EXPECT_NE(r, 0x21);
        EXPECT_NE(r, 0x23);
    }
    // Mode-2 reads back to back run into the Type I cycle half way, and
    // still never give the answer.
    write_register_mode1(kRegCommand, kCmdStopPage0);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint8_t r = read_register_mode2(kRegCommand);
        EXPECT_NE(r, 0x21);
        EXPECT_NE(r, 0x23);
    }
}

TEST(Probe, NoAdaptorOnTheCableNeverAnswers) {
    AdaptorBench bench(adaptor_of_type(1));
    bench.unplug();
    EXPECT_EQ(probe_unit(), ProbeNoAnswer);
    // The five status lines high give F8h, inverting BUSY in bit 7 makes 78h, and the low three
    // bits read as ones: 7Fh.
    EXPECT_EQ(bench.in_status(), 0x7F);  // every line floating high, BUSY inverted
}

TEST(Probe, StatusLinesThatHoldStillNeverAssembleToTheAnswer) {
    // All 256 steady bytes are tried, which covers a board or an empty cable whose lines do not
    // move between the two halves.
    for (int s = 0; s < 256; ++s) {
        const uint8_t status = static_cast<uint8_t>(s);
        for (uint8_t r :
             {assemble_mode1_byte(status, status), assemble_mode2_byte(status, status)}) {
            EXPECT_NE(r, 0x21);
            EXPECT_NE(r, 0x23);
        }
    }
}

TEST(Probe, APartWhoseStartBitSurvivesAStopAnswers23h) {
    sim::AdaptorConfig config;
    config.stop_keeps_start = true;
    AdaptorBench bench(config);
    EXPECT_EQ(probe_unit(), ProbeAnsweredMode1);  // after reset never started: 21h
    write_register(kRegCommand, kCmdStartPage0);
    write_register(kRegCommand, kCmdStopPage0);
    // The stop writes 21h and the surviving start bit adds 02h.
    EXPECT_EQ(read_register(kRegCommand), 0x23);
}

TEST(RegisterLink, AStrobeWithNothingSelectedWritesNothing) {
    AdaptorBench bench;
    reset_adaptor();
    write_register(kRegCommand, kCmdStopPage1);
    write_register(kRegPhysicalAddress0, 0x5A);
    // A bare data strobe with a register number on the lines.
    bench.out_data(kRegPhysicalAddress0);
    // No WriteSelect came before this strobe, so the A5h has no register to go to. A5h is the
    // complement of 5Ah: a single bit let through would change the value read back.
    bench.out_control(kControlDataStrobe);
    bench.out_data(0xA5);
    bench.out_control(kControlRest);
    EXPECT_EQ(read_register(kRegPhysicalAddress0), 0x5A);
}

TEST(RegisterLink, OnlyTheLowFourDataLinesSelectARegister) {
    AdaptorBench bench;
    reset_adaptor();
    write_register(kRegCommand, kCmdStopPage1);
    // F3h AND 0Fh is 3, and PAR0 is register 1, so the byte lands in PAR2.
    write_register(0xF3, 0x77);  // decodes as PAR2
    EXPECT_EQ(read_register(kRegPhysicalAddress0 + 2), 0x77);
}

TEST(RegisterLink, ResetClearsTheControllerButNotItsStationAddress) {
    AdaptorBench bench;
    reset_adaptor();
    // Command, mask and station address first get values unlike their reset state, or the checks
    // after the second reset would prove nothing.
    write_register(kRegCommand, kCmdStartPage0);
    write_register(kRegInterruptMask, 0x3F);
    write_register(kRegCommand, kCmdStopPage1);
    write_register(kRegPhysicalAddress0, 0x9C);
    reset_adaptor();
    EXPECT_EQ(read_register(kRegCommand), 0x21);
    // Read before the page is changed: reset leaves the command at 21h, page 0, where the
    // interrupt status is found.
    EXPECT_EQ(read_register(kRegInterruptStatus), 0x80);
    write_register(kRegCommand, kCmdStopPage2);  // page 2: the set-up registers read back
    EXPECT_EQ(read_register(kRegInterruptMask), 0x00);
    EXPECT_EQ(read_register(kRegDataConfig), 0x04);
    write_register(kRegCommand, kCmdStopPage1);
    EXPECT_EQ(read_register(kRegPhysicalAddress0), 0x9C);
}

}  // namespace
}  // namespace adaptor_test
