// KORVEDIA.COM in DOSBox started from a display mode other than 80 x 25
// text: it shows the same 80 x 25 screens as always (held against the
// simulator's cell for cell), and when it ends the BIOS data area shows the
// mode, columns, rows and character height it found. VIDMODE.COM sets the
// mode first and records the BIOS data area before and after the program.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dos/dosbox_session.h"
#include "dos/simulated_screens.h"

namespace {

using dos_test::Area;

struct StartModeCase {
    const char* name;
    const char* machine;
    const char* mode;  // VIDMODE's arguments: the mode in hexadecimal, the rows
};

void PrintTo(const StartModeCase& c, std::ostream* out) {
    *out << c.machine << ", VIDMODE " << c.mode;
}

class StartModeInDosbox : public ::testing::TestWithParam<StartModeCase> {};

TEST_P(StartModeInDosbox, ShowsTheNormalScreensAndLeavesTheModeItFound) {
    const StartModeCase& c = GetParam();
    dos_test::DosboxSettings settings;
    settings.stock = true;
    settings.machine = c.machine;
    settings.after = {"VIDMODE"};
    settings.read_back = {"FOUND.BIN", "MODE.BIN"};
    const dos_test::DosboxRun run =
        dos_test::run_in_dosbox({std::string("VIDMODE ") + c.mode, "VIDMODE",
                                 "REN MODE.BIN FOUND.BIN", "SCRNCAP", "KEYSTUFF ENTER ESC ESC"},
                                "KORVEDIA", settings);

    EXPECT_EQ(run.errorlevel, 1);
    EXPECT_EQ(run.standard_output,
              "TARVIK Pocket Network Adaptor. Diagnostics Utility, Version 2.00 : Finished\r\n ");
    ASSERT_EQ(run.files.count("FOUND.BIN"), 1u);
    ASSERT_EQ(run.files.count("MODE.BIN"), 1u);
    const std::string& found = run.files.at("FOUND.BIN");
    ASSERT_EQ(found.size(), 4u);
    EXPECT_FALSE(found[0] == 0x03 && found[1] == 80 && found[2] == 24)
        << "VIDMODE must have left something other than 80 x 25 text";
    EXPECT_EQ(run.files.at("MODE.BIN"), found)
        << "mode, columns, rows - 1 and character height as the program found them";

    static const std::vector<test_support::Screen> expected = dos_test::simulated_screens(
        false, true, {test_support::keys::Enter, test_support::keys::Esc, test_support::keys::Esc});
    ASSERT_EQ(run.screens.size(), expected.size());
    // The clock, and what depends on DOSBox's speed and model.
    const std::vector<Area> ignored = {
        {1, 53, 1, 76}, {8, 9, 8, 28}, {8, 42, 8, 70}, {10, 42, 10, 70}, {12, 42, 12, 70}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const dos_test::CapturedScreen& screen = run.screens[i];
        EXPECT_EQ(screen.video_mode, 0x03) << "at key " << i + 1;
        EXPECT_TRUE(screen.rows_minus_one == 24 || screen.rows_minus_one == 0)
            << "at key " << i + 1 << ": " << screen.rows_minus_one + 1 << " rows";
        EXPECT_EQ(dos_test::differences(screen, expected[i], ignored), "") << "at key " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, StartModeInDosbox,
                         ::testing::Values(StartModeCase{"Text40x25", "svga_s3", "1"},
                                           StartModeCase{"Text80x50", "svga_s3", "3 50"},
                                           StartModeCase{"Graphics320x200", "svga_s3", "13"},
                                           StartModeCase{"EgaText80x43", "ega", "3 50"},
                                           StartModeCase{"CgaText40x25", "cga", "1"},
                                           StartModeCase{"CgaGraphics640x200", "cga", "6"}),
                         [](const ::testing::TestParamInfo<StartModeCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
