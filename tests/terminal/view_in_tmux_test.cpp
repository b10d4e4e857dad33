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

// Whether the style sequences (ESC [ ... m) before a captured row's first
// character set attribute `parameter` (1 bold, 4 underline): how its first
// cells differ from the cells before them.
bool row_starts_with(const std::string& styled_row, int parameter) {
    const std::string wanted = ";" + std::to_string(parameter) + ";";
    size_t start = 0;
    while (styled_row.compare(start, 2, "\x1b[") == 0) {
        const size_t end = styled_row.find('m', start);
        if (end == std::string::npos) return false;
        const std::string parameters = ";" + styled_row.substr(start + 2, end - start - 2) + ";";
        if (parameters.find(wanted) != std::string::npos) return true;
        start = end + 1;
    }
    return false;
}

struct SeamTerminal {
    const char* term;
    // Underline shows with colours; the Linux console's entry says it
    // does not (it shows underline as a colour of its own).
    bool underline;
};

class TwentyFourRows : public testing::TestWithParam<SeamTerminal> {};

TEST_P(TwentyFourRows, ShowTheMenuWithoutOneBackdropRowAndMarkTheSeam) {
    TmuxPane pane(GetParam().term, 80, 24, "--fast");
    PaneScreen screen = pane.wait_for(menu_shown);
    ASSERT_TRUE(menu_shown(screen)) << screen.text();
    ASSERT_EQ(screen.rows.size(), 24u);
    for (const char* text : kMenuTexts) EXPECT_TRUE(screen.contains(text)) << text;
    // The key-help line keeps the last row; the two backdrop rows above it
    // are one, marked where the left-out row was: underlined, and bold on
    // the shade, whose dots hide an underline in a bitmap font.
    EXPECT_NE(screen.rows[23].find(U"Use "), std::u32string::npos) << screen.text();
    // The first cells of both rows are the backdrop's shade.
    EXPECT_EQ(row_starts_with(screen.styled_rows[22], 4), GetParam().underline)
        << screen.styled_rows[22];
    EXPECT_TRUE(row_starts_with(screen.styled_rows[22], 1)) << screen.styled_rows[22];
    EXPECT_FALSE(row_starts_with(screen.styled_rows[21], 4)) << screen.styled_rows[21];
    EXPECT_FALSE(row_starts_with(screen.styled_rows[21], 1)) << screen.styled_rows[21];

    // The Help panel has all its lines on the short terminal too.
    pane.send_key("End");
    pane.send_key("Enter");
    screen = pane.wait_for([](const PaneScreen& s) { return s.contains("adaptor to work."); });
    EXPECT_TRUE(screen.contains("This diagnostic utility is used for troubleshooting the"))
        << screen.text();
    EXPECT_TRUE(screen.contains("adaptor to work.")) << screen.text();
}

INSTANTIATE_TEST_SUITE_P(Terminals, TwentyFourRows,
                         testing::Values(SeamTerminal{"xterm-256color", true},
                                         SeamTerminal{"linux", false}),
                         [](const testing::TestParamInfo<SeamTerminal>& info) {
                             std::string name = info.param.term;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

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
