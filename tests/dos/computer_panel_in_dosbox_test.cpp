// What KORVEDIA.COM measures of the PC that DOSBox emulates: the Computer
// panel and the Computer item's status, and the date in the menu header.
//
// DOSBox runs a fixed number of instructions per emulated millisecond and
// counts one cycle for each, the division included, so a division pair (two
// instructions) takes 2/2800 ms at 2800 cycles. The 486 constant counts 25
// clocks per pair, so the measured speed is 2800 x 25 / 2000 = 35 MHz. That
// checks the whole timed path: the timer channel 2 gate, the count read back,
// the pass counts and the speed constant.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "dos/dosbox_session.h"

namespace {

using dos_test::CapturedScreen;

// The value column of a panel row: from column 42 to the frame.
std::string panel_value(const CapturedScreen& screen, int row) {
    std::string value = screen.row_text(row).substr(42, 29);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}

TEST(ComputerPanelInDosbox, ShowsTheEmulatedPcAndTheSpeedItsCycleRateGives) {
    dos_test::DosboxSettings settings;
    settings.cycles = "2800";
    const dos_test::DosboxRun run =
        dos_test::run_in_dosbox({"SCRNCAP", "KEYSTUFF ENTER ESC ESC"}, "KORVEDIA", settings);
    ASSERT_EQ(run.errorlevel, 1);
    ASSERT_EQ(run.screens.size(), 3u);
    const CapturedScreen& menu = run.screens[0];
    const CapturedScreen& computer = run.screens[1];

    EXPECT_EQ(computer.row_text(8).substr(28, 14), "Machine Name: ") << computer.dump();
    EXPECT_EQ(panel_value(computer, 8), "PC/AT");
    // DOSBox 0.74 lets the alignment-check flag be set whatever its cputype.
    EXPECT_EQ(panel_value(computer, 9), "486");
    const std::string speed = panel_value(computer, 10);
    std::smatch mhz;
    ASSERT_TRUE(std::regex_match(speed, mhz, std::regex("([0-9]+) MHz"))) << speed;
    const int measured = std::atoi(mhz[1].str().c_str());
    EXPECT_GE(measured, 34);
    EXPECT_LE(measured, 36);
    EXPECT_EQ(panel_value(computer, 11), "5.00") << "DOSBox reports DOS 5.00";
    EXPECT_EQ(panel_value(computer, 12), "640 K");

    EXPECT_NE(menu.row_text(8).find("486 " + mhz[1].str() + " Mhz"), std::string::npos)
        << menu.dump();
    // The header's date and time, read through INT 21h AH=2Ah and 2Ch.
    EXPECT_TRUE(std::regex_match(
        menu.row_text(1).substr(53, 24),
        std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                   "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                   "[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9] (19|20)[0-9][0-9]")))
        << menu.row_text(1);
}

// At cycle rates of 20480 and more the same arithmetic gives 256 MHz and
// more: the status text and the panel show the figure whole, as measured.
TEST(ComputerPanelInDosbox, FastCycleRatesShowTheirWholeFigure) {
    for (const int cycles : {20480, 21000}) {
        SCOPED_TRACE(cycles);
        dos_test::DosboxSettings settings;
        settings.cycles = std::to_string(cycles);
        const dos_test::DosboxRun run =
            dos_test::run_in_dosbox({"SCRNCAP", "KEYSTUFF ENTER ESC ESC"}, "KORVEDIA", settings);
        ASSERT_EQ(run.errorlevel, 1);
        ASSERT_EQ(run.screens.size(), 3u);
        const std::string speed = panel_value(run.screens[1], 10);
        std::smatch mhz;
        ASSERT_TRUE(std::regex_match(speed, mhz, std::regex("([0-9]+) MHz"))) << speed;
        const int expected = cycles * 25 / 2000;
        const int measured = std::atoi(mhz[1].str().c_str());
        EXPECT_GE(measured, expected - 1);
        EXPECT_LE(measured, expected + 1);
        EXPECT_NE(run.screens[0].row_text(8).find("486 " + mhz[1].str() + " Mhz"),
                  std::string::npos)
            << run.screens[0].dump();
    }
}

}  // namespace
