// The display mode at start: in an 80 x 25 text mode the program makes no
// mode call at all; in any other mode it sets mode 3 (7 on a mono display)
// before the title screen, shows the very same screens, and at the end puts
// back the mode it found, with its rows, before the closing line.
#include <gtest/gtest.h>

#include <vector>

#include "support/system_harness.h"

namespace {

using namespace test_support;

// INT 10h calls on their way to the video BIOS.
class VideoCallLog : public sim::InterruptHook {
public:
    bool on_interrupt(sim::Machine&, uint8_t, sim::CpuRegisters& regs) override {
        calls.push_back(regs);
        return false;
    }
    // AX of the mode sets (AH=00h) and font loads (AH=11h) from call `from` on.
    std::vector<uint16_t> mode_calls(size_t from = 0) const {
        std::vector<uint16_t> found;
        for (size_t i = from; i < calls.size(); ++i) {
            const uint8_t function = calls[i].ax >> 8;
            if (function == 0x00 || function == 0x11) found.push_back(calls[i].ax);
        }
        return found;
    }
    std::vector<sim::CpuRegisters> calls;
};

uint8_t bda_byte(const sim::Machine& machine, uint16_t offset) {
    return machine.memory()[0x400 + offset];
}

struct ModeRun {
    RunResult result;
    Screen menu;
    Screen panel;
    std::vector<uint16_t> calls_to_menu;  // mode calls before the first key
    std::vector<uint16_t> calls_at_end;   // after the last key
    bool clear_at_end = false;            // an AH=06h call after the last key
    uint8_t end_mode = 0;
    uint8_t end_rows_minus_one = 0;
};

// Opens the Computer panel, closes it and ends with Escape.
ModeRun run_from(const sim::MachineConfig& config) {
    SystemRun run(config);
    VideoCallLog log;
    run.machine().interrupt_table().hook(0x10, &log);
    ModeRun out;
    size_t at_last_key = 0;
    out.result = run.run(
        {}, {check([&](sim::Machine&) { out.calls_to_menu = log.mode_calls(); }), capture(out.menu),
             key(keys::Enter), capture(out.panel), key(keys::Esc),
             check([&](sim::Machine&) { at_last_key = log.calls.size(); }), key(keys::Esc)});
    out.calls_at_end = log.mode_calls(at_last_key);
    for (size_t i = at_last_key; i < log.calls.size(); ++i) {
        if ((log.calls[i].ax >> 8) == 0x06) out.clear_at_end = true;
    }
    out.end_mode = bda_byte(run.machine(), 0x49);
    out.end_rows_minus_one = bda_byte(run.machine(), 0x84);
    run.machine().interrupt_table().unhook(0x10, &log);
    return out;
}

sim::MachineConfig starting_in(uint8_t mode, uint8_t rows = 25) {
    sim::MachineConfig config = preset();
    config.pc.video_mode = mode;
    config.pc.text_rows = rows;
    return config;
}

const std::string kClosingOutput =
    "TARVIK Pocket Network Adaptor. Diagnostics Utility, Version 2.00 : Finished\n ";

TEST(VideoMode, AnEightyByTwentyFiveTextModeGetsNoModeCall) {
    sim::MachineConfig mono = preset("mono");
    for (const sim::MachineConfig& config : {preset(), starting_in(2), mono}) {
        const ModeRun run = run_from(config);
        ASSERT_TRUE(run.result.ended) << run.result.fault;
        EXPECT_TRUE(run.calls_to_menu.empty()) << "mode " << int(run.end_mode);
        EXPECT_TRUE(run.calls_at_end.empty()) << "mode " << int(run.end_mode);
        EXPECT_TRUE(run.clear_at_end) << "the exit screen is cleared as always";
        EXPECT_EQ(run.result.output, kClosingOutput);
    }
}

struct OtherModeCase {
    const char* what;
    uint8_t mode;
    uint8_t rows;
    std::vector<uint16_t> calls_at_end;
};

TEST(VideoMode, AnyOtherModeShowsTheNormalScreensAndIsPutBackAtTheEnd) {
    const ModeRun normal = run_from(preset());
    const OtherModeCase cases[] = {
        {"40 x 25 colour", 0x01, 25, {0x0001}},
        {"40 x 25 grey", 0x00, 25, {0x0000}},
        {"80 x 50", 0x03, 50, {0x0003, 0x1112}},
        {"80 x 28", 0x03, 28, {0x0003, 0x1111}},
        {"40 x 50", 0x01, 50, {0x0001, 0x1112}},
        {"320 x 200 in 256 colours", 0x13, 25, {0x0013}},
        {"640 x 480 in 16 colours", 0x12, 25, {0x0012}},
    };
    for (const OtherModeCase& c : cases) {
        const ModeRun run = run_from(starting_in(c.mode, c.rows));
        ASSERT_TRUE(run.result.ended) << c.what << ": " << run.result.fault;
        EXPECT_EQ(run.result.exit_code, 1);
        EXPECT_EQ(run.calls_to_menu, std::vector<uint16_t>{0x0003}) << c.what;
        EXPECT_TRUE(run.menu == normal.menu) << c.what;
        EXPECT_TRUE(run.panel == normal.panel) << c.what;
        EXPECT_EQ(run.calls_at_end, c.calls_at_end) << c.what;
        EXPECT_FALSE(run.clear_at_end) << c.what << ": the mode set has cleared the screen";
        EXPECT_EQ(run.end_mode, c.mode) << c.what;
        EXPECT_EQ(run.end_rows_minus_one + 1, c.mode == 0x12 ? 30 : c.rows) << c.what;
        EXPECT_EQ(run.result.output, kClosingOutput) << c.what;
    }
}

// The mode call comes before the title screen's first clear.
TEST(VideoMode, TheModeIsSetBeforeTheTitleScreen) {
    SystemRun run(starting_in(0x13));
    VideoCallLog log;
    run.machine().interrupt_table().hook(0x10, &log);
    run.run({}, {key(keys::Esc)});
    run.machine().interrupt_table().unhook(0x10, &log);
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(log.calls.front().ax, 0x0003);
}

}  // namespace
