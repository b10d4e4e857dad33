// The PS/2 parallel port's extended mode, switched through the system
// board's setup and option registers.
#include <gtest/gtest.h>

#include "link/unit_detection.h"
#include "link_fixture.h"
#include "sim/port_device.h"
#include "survey/ps2_system_board.h"

namespace {

using namespace link_test;

constexpr uint16_t kSetup = 0x94;
constexpr uint16_t kOption = 0x102;

// Registers 94h and 102h that read back what the test set and log writes.
class ScriptedBoard : public sim::PortDevice {
public:
    uint8_t read_port(uint16_t port) override { return port == kSetup ? setup : option; }
    // The conditional yields a reference, so one assignment stores into whichever register was
    // addressed.
    void write_port(uint16_t port, uint8_t value) override {
        (port == kSetup ? setup : option) = value;
    }
    uint8_t setup = 0xFF;
    uint8_t option = 0xFF;
};

// Puts the scripted registers on a machine built from the default preset, so each access and the
// value it leaves can be checked exactly.
class Ps2ScriptedTest : public ::testing::Test {
protected:
    void SetUp() override {
        bench.machine().ports().attach(kSetup, 1, &board);
        bench.machine().ports().attach(kOption, 1, &board);
    }
    // The machine holds a plain pointer to board, so it is detached before the fixture's members
    // are destroyed.
    void TearDown() override { bench.machine().ports().detach(&board); }

    ScriptedBoard board;
    LinkBench bench{preset("default")};
};

TEST_F(Ps2ScriptedTest, ExtendedModeIsBit7ClearAndTheSetupRegisterIsPutBack) {
    struct Case {
        uint8_t setup;
        uint8_t option;
        uint8_t extended;
    };
    // The last case has setup A5h, so 25h is written to open the option register and A5h to close
    // it; option 80h has bit 7 set, which reads as not extended. With setup 7Fh bit 7 is already
    // clear, yet both writes are still expected.
    for (const Case c :
         {Case{0xFF, 0x7F, 1}, Case{0xFF, 0xFF, 0}, Case{0x7F, 0x00, 1}, Case{0xA5, 0x80, 0}}) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.setup} << " " << int{c.option});
        board.setup = c.setup;
        board.option = c.option;
        bench.start_trace();
        EXPECT_EQ(ps2_extended_mode_on(), c.extended);
        // Setup bit 7 must be clear before the option register is read, and the saved value goes
        // back last.
        const std::vector<PortAccess> expected{in(kSetup),
                                               out(kSetup, static_cast<uint8_t>(c.setup & 0x7F)),
                                               in(kOption), out(kSetup, c.setup)};
        EXPECT_TRUE(same_sequence(bench.trace(), expected));
        EXPECT_EQ(board.setup, c.setup);
        EXPECT_EQ(board.option, c.option);
    }
}

TEST_F(Ps2ScriptedTest, SwitchesChangeOnlyBit7OfTheOptionRegister) {
    board.setup = 0xE0;
    // Other bits are set besides bit 7, so a switch that wrote a fixed value would show: A7h
    // becomes 27h and must return to A7h.
    board.option = 0xA7;
    bench.start_trace();
    enable_ps2_extended_mode();
    EXPECT_EQ(board.option, 0x27);
    EXPECT_EQ(board.setup, 0xE0);
    const std::vector<PortAccess> enable{in(kSetup), out(kSetup, 0x60), in(kOption),
                                         out(kOption, 0x27), out(kSetup, 0xE0)};
    EXPECT_TRUE(same_sequence(bench.trace(), enable));

    restore_ps2_compatible_mode();
    EXPECT_EQ(board.option, 0xA7);
    EXPECT_EQ(board.setup, 0xE0);
}

TEST(Ps2OnTheSimulatedBoard, TheBoardsPortGoesExtendedAndBack) {
    LinkBench bench(preset("ps2"));
    ASSERT_NE(bench.pc->ps2_board, nullptr);
    // Taken before any switch, so the last check covers the query and both switches together.
    const uint8_t setup_before = bench.pc->ps2_board->setup_register();
    EXPECT_EQ(ps2_extended_mode_on(), 0);
    enable_ps2_extended_mode();
    EXPECT_TRUE(bench.pc->ps2_board->extended_mode());
    EXPECT_EQ(ps2_extended_mode_on(), 1);
    restore_ps2_compatible_mode();
    EXPECT_FALSE(bench.pc->ps2_board->extended_mode());
    EXPECT_EQ(bench.pc->ps2_board->setup_register(), setup_before);
}

}  // namespace
