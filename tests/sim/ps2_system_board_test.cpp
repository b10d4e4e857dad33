// The PS/2 setup (94h) and option (102h) registers, driven as the PC drives
// them, and the mode bit's hold on the system board's parallel port.
#include "sim/ps2/ps2_system_board.h"
#include "sim/firmware/firmware.h"

#include <gtest/gtest.h>

#include <ostream>

#include "sim/machine.h"
#include "sim/ps2/ps2_registers.h"

namespace {

using sim::Machine;
using sim::MachineConfig;
using sim::Ps2PortMode;
using sim::Ps2SystemBoard;

// Model FCh with submodel 04h is one of the pairs is_ps2_model accepts. Ports and adaptor are left
// out because each test puts its own Ps2SystemBoard on the machine and needs nothing else there.
MachineConfig bare_ps2() {
    MachineConfig config;
    config.pc.model_byte = 0xFC;
    config.pc.submodel_byte = 0x04;
    config.lpt.clear();
    config.adaptor.present = false;
    return config;
}

// The bracket the PC puts around every option-register access: open system
// board setup, do the step, put the setup register back.
template <typename Step>
void in_setup(Machine& machine, Step step) {
    const uint8_t saved = machine.in(0x94);
    // Bit 7 low opens the setup and the other bits keep their values: DFh becomes 5Fh. Writing the
    // saved value afterwards, not a fixed FFh, is what preserves them.
    machine.out(0x94, saved & 0x7F);
    step();
    machine.out(0x94, saved);
}

TEST(Ps2SystemBoardTest, SetupRegisterReadsBackWhatWasWritten) {
    Machine machine{bare_ps2()};
    sim::install_firmware(machine);
    // The board works through the machine it is given, so it is declared after it and destroyed
    // before it.
    Ps2SystemBoard board(machine, Ps2PortMode::Compatible, 0x378);
    EXPECT_EQ(machine.in(0x94), 0xFF);
    for (uint8_t value : {0x7F, 0x00, 0xDF, 0xFF}) {
        machine.out(0x94, value);
        EXPECT_EQ(machine.in(0x94), value);
    }
}

TEST(Ps2SystemBoardTest, OptionRegisterAnswersOnlyInSetup) {
    Machine machine{bare_ps2()};
    sim::install_firmware(machine);
    Ps2SystemBoard board(machine, Ps2PortMode::Compatible, 0x378);
    // With setup closed the register reads FFh, which is not its content: the same board shows BFh
    // once setup is open.
    EXPECT_EQ(machine.in(0x102), 0xFF);
    machine.out(0x102, 0x3F);  // lost: setup is closed
    EXPECT_FALSE(board.extended_mode());

    // Bit 5 (video setup) does not open the system board.
    machine.out(0x94, 0xDF);
    machine.out(0x102, 0x3F);
    EXPECT_FALSE(board.extended_mode());

    machine.out(0x94, 0x7F);
    // BFh is the power-on value for a compatible port at 378h. That it is still there also shows
    // that neither of the two earlier writes got through.
    EXPECT_EQ(machine.in(0x102), 0xBF);
    // Bit 7 of the option register is active low for extended mode: clearing it, BFh to 3Fh, turns
    // the mode on.
    machine.out(0x102, 0x3F);
    EXPECT_EQ(machine.in(0x102), 0x3F);
    EXPECT_TRUE(board.extended_mode());
    machine.out(0x94, 0xFF);
    EXPECT_EQ(machine.in(0x102), 0xFF);
    EXPECT_TRUE(board.extended_mode());  // the mode outlives the setup
}

TEST(Ps2SystemBoardTest, PcSwitchesTheModeAndRestoresTheSetupRegister) {
    Machine machine{bare_ps2()};
    sim::install_firmware(machine);
    Ps2SystemBoard board(machine, Ps2PortMode::Compatible, 0x3BC);
    machine.out(0x94, 0xDF);  // some setup value the switch must preserve

    uint8_t option = 0;
    in_setup(machine, [&] { option = machine.in(0x102); });
    EXPECT_EQ(option & 0x80, 0x80);

    // Both the read and the write sit inside one bracket, since a read with setup closed would
    // give FFh and the write would then change the port select as well.
    in_setup(machine, [&] { machine.out(0x102, machine.in(0x102) & 0x7F); });
    EXPECT_TRUE(board.extended_mode());
    EXPECT_EQ(machine.in(0x94), 0xDF);
    in_setup(machine, [&] { option = machine.in(0x102); });
    // A compatible port at 3BCh starts as 9Fh, and clearing bit 7 leaves 1Fh.
    EXPECT_EQ(option, 0x0F | 0x10);  // only the mode bit moved

    in_setup(machine, [&] { machine.out(0x102, machine.in(0x102) | 0x80); });
    EXPECT_FALSE(board.extended_mode());
    EXPECT_EQ(machine.in(0x94), 0xDF);
}

struct PowerOnCase {
    Ps2PortMode mode;
    uint16_t base;
    uint8_t option;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter of a failed
// case in readable form instead of as raw bytes.
void PrintTo(const PowerOnCase& c, std::ostream* os) {
    *os << (c.mode == Ps2PortMode::Extended ? "extended" : "compatible") << " base " << std::hex
        << c.base;
}

class Ps2PowerOnTest : public ::testing::TestWithParam<PowerOnCase> {};

TEST_P(Ps2PowerOnTest, OptionRegisterStartsWithTheDescribedModeAndPortSelect) {
    const PowerOnCase& c = GetParam();
    EXPECT_EQ(sim::ps2_power_on_option(c.mode, c.base), c.option);
    Machine machine{bare_ps2()};
    sim::install_firmware(machine);
    Ps2SystemBoard board(machine, c.mode, c.base);
    EXPECT_EQ(board.extended_mode(), c.mode == Ps2PortMode::Extended);
}

// Bit 7 is set for compatible mode, bits 6 and 5 select the address (00 for 3BCh, 01 for 378h, 10
// for 278h, 11 for 2BCh) and bit 4 enables the port. Extended at 278h is thus 40h + 10h + 0Fh =
// 5Fh, and with no port bit 4 is clear: 8Fh.
INSTANTIATE_TEST_SUITE_P(Modes, Ps2PowerOnTest,
                         ::testing::Values(PowerOnCase{Ps2PortMode::Compatible, 0x3BC, 0x9F},
                                           PowerOnCase{Ps2PortMode::Extended, 0x3BC, 0x1F},
                                           PowerOnCase{Ps2PortMode::Compatible, 0x378, 0xBF},
                                           PowerOnCase{Ps2PortMode::Extended, 0x278, 0x5F},
                                           PowerOnCase{Ps2PortMode::Extended, 0x2BC, 0x7F},
                                           // no port on the board: parallel disabled
                                           PowerOnCase{Ps2PortMode::Compatible, 0, 0x8F}));

TEST(Ps2ModelTest, OnlyThePs2ModelBytesCarryTheRegisters) {
    struct Case {
        uint8_t model;
        uint8_t submodel;
        bool ps2;
    };
    // Model F8h passes with both submodels tried, while FCh needs 04h, 05h or 09h. The submodel
    // alone decides nothing: FEh with 04h is not a PS/2.
    const Case cases[] = {{0xFC, 0x04, true},  {0xFC, 0x05, true},  {0xFC, 0x09, true},
                          {0xF8, 0x00, true},  {0xF8, 0x1B, true},  {0xFC, 0x01, false},
                          {0xFC, 0x0B, false}, {0xFC, 0x02, false}, {0xFE, 0x04, false},
                          {0x9A, 0x00, false}};
    for (const Case& c : cases) {
        // The braces turn the bytes into int, because a stream would print a uint8_t as a
        // character.
        EXPECT_EQ(sim::is_ps2_model(c.model, c.submodel), c.ps2)
            << std::hex << int{c.model} << "/" << int{c.submodel};
    }
}

}  // namespace
