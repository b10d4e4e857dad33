// The terminal view at the sizes terminals come in, on terminals it cannot
// drive, and when a signal ends the run: what the person sees, and that the
// terminal is given back as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "terminal/tmux_pane.h"

namespace terminal_test {
namespace {

bool menu_shown(const PaneScreen& screen) {
    return screen.contains("Use ") && screen.contains("Adaptor Data");
}

// The six item boxes' titles and the header's lines.
const char* const kMenuTexts[] = {
    "Tarvik Pocket Ethernet Adaptor TVK4200",
    "Diagnostics Utility Version 2.00",
    "Computer",
    "Adaptor Tests",
    "Parallel Ports",
    "Adaptor Data",
    "Network",
    "Help",
    "More Information",
    "to move around the screen and ENTER to select function",
};

TEST(ViewInTmux, TwentyFourRowsShowTheMenuWithoutOneBackdropRowAndMarkTheSeam) {
    TmuxPane pane("xterm-256color", 80, 24, "--fast");
    PaneScreen screen = pane.wait_for(menu_shown);
    ASSERT_TRUE(menu_shown(screen)) << screen.text();
    ASSERT_EQ(screen.rows.size(), 24u);
    for (const char* text : kMenuTexts) EXPECT_TRUE(screen.contains(text)) << text;
    // The key-help line keeps the last row; the two backdrop rows above it
    // are one, underlined where the left-out row was.
    EXPECT_NE(screen.rows[23].find(U"Use "), std::u32string::npos) << screen.text();
    EXPECT_NE(screen.styled_rows[22].find("\x1b[4m"), std::string::npos) << screen.text();
    EXPECT_EQ(screen.styled_rows[21].find("\x1b[4m"), std::string::npos) << screen.text();

    // The Help panel has all its lines on the short terminal too.
    pane.send_key("End");
    pane.send_key("Enter");
    screen = pane.wait_for([](const PaneScreen& s) { return s.contains("adaptor to work."); });
    EXPECT_TRUE(screen.contains("This diagnostic utility is used for troubleshooting the"))
        << screen.text();
    EXPECT_TRUE(screen.contains("adaptor to work.")) << screen.text();
}

TEST(ViewInTmux, NoKeyActsWhileTheTerminalIsTooSmallToShowTheScreen) {
    TmuxPane pane("xterm-256color", 80, 25, "--fast");
    ASSERT_TRUE(menu_shown(pane.wait_for(menu_shown)));
    pane.resize(80, 23);
    PaneScreen screen =
        pane.wait_for([](const PaneScreen& s) { return s.contains("Make it larger"); });
    ASSERT_TRUE(screen.contains("This terminal has 80 x 23.")) << screen.text();
    // Space would end the utility and Right move its selection, unseen:
    // both are refused with the bell.
    ASSERT_FALSE(pane.bell_rung());
    pane.send_keys({"Right", "Space"});
    ASSERT_TRUE(TmuxPane::wait_until([&pane] { return pane.bell_rung(); }));
    pane.resize(80, 25);
    screen = pane.wait_for(menu_shown);
    ASSERT_TRUE(menu_shown(screen)) << screen.text();
    // Item 1 is still selected (its box has the double frame) and the
    // utility takes keys again.
    EXPECT_EQ(screen.rows[5][8], U'\u2554') << screen.text();
    pane.send_key("Right");
    screen = pane.wait_for(
        [](const PaneScreen& s) { return s.rows.size() > 5 && s.rows[5][50] == U'\u2554'; });
    EXPECT_EQ(screen.rows[5][50], U'\u2554') << screen.text();
}

struct RefusedTerminal {
    const char* term;
    const char* message;
};

class RefusedTerminals : public testing::TestWithParam<RefusedTerminal> {};

TEST_P(RefusedTerminals, GetOneLineAndExitStatusTwo) {
    TmuxPane pane(GetParam().term, 200, 25, "--fast");
    EXPECT_EQ(pane.exit_status(), 2);
    const PaneScreen screen = pane.capture();
    int written_rows = 0;
    for (const std::u32string& row : screen.rows) {
        if (row.find_first_not_of(U' ') != std::u32string::npos) ++written_rows;
    }
    EXPECT_EQ(written_rows, 1) << screen.text();
    EXPECT_TRUE(screen.contains(GetParam().message)) << screen.text();
    EXPECT_EQ(pane.settings_after(), pane.settings_before());
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RefusedTerminals,
    testing::Values(
        RefusedTerminal{"dumb",
                        "korvedia: TERM=dumb: this terminal cannot move its cursor, which the "
                        "terminal view needs (use --keys SCRIPT to run without one)"},
        RefusedTerminal{"nonesuch",
                        "korvedia: TERM=nonesuch: terminfo does not know this terminal type"}),
    [](const testing::TestParamInfo<RefusedTerminal>& info) {
        return std::string(info.param.term);
    });

class StopSignal : public testing::TestWithParam<int> {};

TEST_P(StopSignal, EndsTheRunAndGivesTheTerminalBack) {
    TmuxPane pane("xterm-256color", 80, 25, "--fast");
    ASSERT_TRUE(menu_shown(pane.wait_for(menu_shown)));
    ASSERT_TRUE(pane.alternate_screen_on());
    const int pid = pane.program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, GetParam()), 0);
    EXPECT_EQ(pane.exit_status(), 128 + GetParam());
    EXPECT_EQ(pane.settings_after(), pane.settings_before());
    EXPECT_FALSE(pane.alternate_screen_on());
    EXPECT_TRUE(pane.capture().contains("korvedia: interrupted"));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace terminal_test
