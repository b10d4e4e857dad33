// The main menu driven through the Linux program: what it shows, how the
// keys of its table move the selection, and how every other key ends it.
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "panels/product_texts.h"
#include "scenario_fixture.h"

namespace scenario {
namespace {

// Each test here plays a key script into a whole run of the program through the fixture, then
// judges the run by its exit status, its printed text and the screens the script kept under their
// names. The fixture gives each test a fresh snapshot directory. Tests that loop over several runs
// share that directory, so they read the screens from the outcome and not from the files. A script
// has to close what it opened and then leave the menu: status 1 is the program's own end, status 3
// a script that ran out first.
class MenuScenario : public ScenarioTest {};

TEST_F(MenuScenario, SnapThenEscShowsTheMenuAndEndsWithTheClosingLine) {
    // A `snap` without a name is kept as "01", both in the outcome and as a file.
    const host::RunOutcome outcome = run("default", "snap Esc");
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(outcome.program_output, closing_line());
    EXPECT_TRUE(outcome.messages.empty());

    // The snapshot file is there, and is the screen the run kept.
    std::ifstream file(snap_dir_ + "/01.json");
    ASSERT_TRUE(file) << "01.json was not written";
    const nlohmann::json json = nlohmann::json::parse(file);
    // The file holds UTF-8, so the corner is the three bytes of U+250C here, while the snapshot in
    // memory holds the one code page byte 0xDA. `rfind` at position 0 tests only how the row
    // begins.
    EXPECT_EQ(json["rows"][0].get<std::string>().rfind("\xE2\x94\x8C", 0),
              0u);  // the header's corner
    EXPECT_EQ(json["cursor"], nlohmann::json::array({6, 15}));
    EXPECT_EQ(json["video_mode"], 3);

    const host::ScreenSnapshot& menu = snapshot(outcome, "01");
    EXPECT_EQ(menu.video_mode, 3);
    EXPECT_EQ(text_at(menu, 1, 2, 38), "Tarvik Pocket Ethernet Adaptor TVK4200");
    EXPECT_EQ(text_at(menu, 2, 24, 32), "Diagnostics Utility Version 2.00");
    // An exact time to the second: it holds only while the run's clock comes from the simulated
    // machine and not from the host.
    EXPECT_EQ(text_at(menu, 1, 53, 24), "Tue Dec 21 10:00:01 1993");
    EXPECT_TRUE(attributes_are(menu, 1, 0, 80, kHeaderColour));
    EXPECT_EQ(text_at(menu, 24, 0, 80),
              "    Use \x1B, \x1A, \x18 and \x19 to move around the screen and ENTER to select "
              "function    ");
    EXPECT_TRUE(attributes_are(menu, 24, 0, 80, kBackdropColour));
    EXPECT_EQ(menu.character_at(4, 0), kBackdropShade);
    EXPECT_EQ(menu.attribute_at(4, 0), kBackdropColour);
    // Item 1 selected, the others plain; the cursor on item 1's title.
    EXPECT_EQ(selected_item(menu), 1);
    EXPECT_EQ(menu.attribute_at(5, 8), kItemSelectedColour);
    EXPECT_EQ(menu.character_at(5, 50), kSingleTopLeft);
    EXPECT_EQ(menu.attribute_at(5, 50), kItemPlainColour);
    EXPECT_EQ(text_at(menu, 6, 15, 8), "Computer");
    // Titles and status texts are centred at box column + 11 - length / 2: ten characters in the
    // box at column 8 start at 14, the four of "Help" in the box at column 50 start at 59.
    EXPECT_EQ(text_at(menu, 8, 8 + 11 - 5, 10), "386 33 Mhz");
    EXPECT_EQ(text_at(menu, 18, 50 + 11 - 2, 4), "Help");
    EXPECT_EQ(text_at(menu, 20, 50 + 11 - 8, 16), "More Information");
    EXPECT_EQ(menu.cursor_row, 6);
    EXPECT_EQ(menu.cursor_column, 15);
}

TEST_F(MenuScenario, TheKeysOfTheTableMoveTheSelection) {
    struct Case {
        const char* keys;  // from item 1
        int item;
    };
    // Odd items stand in the left column, even ones in the right. Down runs through a whole column
    // before the other, 1 3 5 2 4 6 and back to 1, and Up goes the opposite way, so "Right Up" is
    // 1 to 2 to 5. Left and Tab follow the item numbers instead: Left from 1 wraps to 6, Tab from
    // 6 to 1. BackTab from 1 is expected at 2, as Tab is, and not at 6.
    const Case cases[] = {
        {"Down", 3},
        {"Down Down", 5},
        {"Down Down Down", 2},
        {"Down Down Down Down", 4},
        {"Down Down Down Down Down", 6},
        {"Down Down Down Down Down Down", 1},
        {"Up", 6},
        {"Right Up", 5},
        {"Right Down Down", 6},
        {"End Down", 1},
        {"Down Down Down", 2},
        {"PgUp", 5},
        {"End PgDn", 2},
        {"Down Down PgDn", 1},
        {"Right PgUp", 6},
        {"Left", 6},
        {"Tab", 2},
        {"End Tab", 1},
        {"BackTab", 2},
        {"Right Right Home", 1},
        {"End", 6},
        {"Home", 1},
        {"End End", 6},
    };
    for (const Case& c : cases) {
        // Each case is a run of its own, so the selection starts at item 1 again.
        const host::RunOutcome outcome = run("default", std::string(c.keys) + " snap:after Esc");
        EXPECT_EQ(outcome.exit_status, 1) << c.keys;
        EXPECT_EQ(selected_item(snapshot(outcome, "after")), c.item) << c.keys;
    }
}

TEST_F(MenuScenario, EveryOtherKeyEndsTheProgram) {
    // Ctrl-M belongs here although it types the same character, 0Dh, as Enter, which opens a
    // panel.
    for (const char* key : {"Esc", "Space", "a", "Z", "7", "F1", "F10", "F12", "Insert", "Delete",
                            "Backspace", "Ctrl-M"}) {
        // The snapshot step comes after the key, so it is reached only if the key failed to end
        // the program.
        const host::RunOutcome outcome = run("default", std::string(key) + " snap:never");
        EXPECT_EQ(outcome.exit_status, 1) << key;
        EXPECT_EQ(outcome.program_output, closing_line()) << key;
        EXPECT_TRUE(outcome.snapshots.empty()) << key;
    }
}

TEST_F(MenuScenario, HelpOpensAndClosesLeavingEveryCellAsBefore) {
    const host::RunOutcome outcome =
        run("default", "End snap:before Enter snap:help F1 snap:after Esc");
    ASSERT_EQ(outcome.exit_status, 1);
    const host::ScreenSnapshot& before = snapshot(outcome, "before");
    const host::ScreenSnapshot& help = snapshot(outcome, "help");
    const host::ScreenSnapshot& after = snapshot(outcome, "after");
    EXPECT_EQ(text_at(help, 5, 38, 4), "Help");
    // Without this, a panel that never drew would pass the cell comparison below.
    EXPECT_NE(help.characters, before.characters);
    for (int row = 0; row < host::kScreenRows; ++row) {
        for (int column = 0; column < host::kScreenColumns; ++column) {
            EXPECT_EQ(after.character_at(row, column), before.character_at(row, column))
                << row << "," << column;
            EXPECT_EQ(after.attribute_at(row, column), before.attribute_at(row, column))
                << row << "," << column;
        }
    }
    EXPECT_EQ(after.cursor_row, before.cursor_row);
    EXPECT_EQ(after.cursor_column, before.cursor_column);
}

TEST_F(MenuScenario, TheKeypadEnterOpensThePanelToo) {
    const host::RunOutcome outcome = run("default", "End KpEnter snap Esc Esc");
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(text_at(snapshot(outcome, "01"), 5, 38, 4), "Help");
}

TEST_F(MenuScenario, BlackAndWhiteByOptionAndOnAMonochromeDisplay) {
    // The letter after the slash or dash decides, in either case, and what follows it is ignored:
    // "/Bogus" counts as "/B". The mono machine gets the same look with no option.
    for (const auto& [machine, arguments] :
         std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"default", {"/B"}}, {"default", {"-b"}}, {"default", {"/Bogus"}}, {"mono", {}}}) {
        const host::RunOutcome outcome = run(machine, "snap Esc", arguments);
        ASSERT_EQ(outcome.exit_status, 1);
        const host::ScreenSnapshot& menu = snapshot(outcome, "01");
        // The option changes the attributes only; the colour display stays in mode 3.
        EXPECT_EQ(menu.video_mode, machine == "mono" ? 7 : 3);
        EXPECT_EQ(menu.attribute_at(4, 0), kMonoNormal) << machine;
        EXPECT_EQ(menu.attribute_at(1, 2), kMonoNormal) << machine;
        // Selected and plain items share one attribute; only the frame differs.
        EXPECT_EQ(menu.attribute_at(5, 8), kMonoIntense);
        EXPECT_EQ(menu.attribute_at(5, 50), kMonoIntense);
        EXPECT_EQ(selected_item(menu), 1);
    }
}

TEST_F(MenuScenario, UsageTextBeforeTheScreenIsTouched) {
    // An unknown letter and a bare switch character get the same text as "/?". The `snap` in the
    // script must stay unused, since the program ends before it reads a key.
    for (const char* argument : {"/?", "/x", "-", "/"}) {
        const host::RunOutcome outcome = run("default", "snap Esc", {argument});
        EXPECT_EQ(outcome.exit_status, 1) << argument;
        EXPECT_EQ(outcome.program_output,
                  "\n\nTARVIK Pocket Network Adaptor. Diagnostics Utility, Version 2.00\n" +
                      std::string(kMakerCopyrightLine) +
                      "\n\n"
                      "usage  : KORVEDIA [/B] [/?]\n"
                      "options: /B = Set black and white menu colour\n"
                      "         /? = Display this help screen\n\n\n")
            << argument;
        EXPECT_TRUE(outcome.snapshots.empty()) << argument;
    }
}

TEST_F(MenuScenario, AScriptThatRunsOutLeavesTheLastScreen) {
    const host::RunOutcome outcome = run("default", "Down");
    EXPECT_EQ(outcome.exit_status, 3);
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_NE(outcome.messages[0].find("key script ran out"), std::string::npos);
    // "last" is a snapshot the script did not ask for; it shows item 3, so the Down took effect
    // before the run ended.
    EXPECT_EQ(selected_item(snapshot(outcome, "last")), 3);
    std::ifstream file(snap_dir_ + "/last.json");
    EXPECT_TRUE(file);
    // The closing line is missing because the program was stopped while waiting and did not reach
    // its own end.
    EXPECT_TRUE(outcome.program_output.empty());
}

TEST_F(MenuScenario, AStandardKeyboardHasNoF11) {
    // F11 does not exist on the 83-key keyboard: nothing is typed, and the
    // Down after it moves the selection.
    const host::RunOutcome outcome = run("xt", "F11 Down snap Esc");
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(selected_item(snapshot(outcome, "01")), 3);
}

TEST_F(MenuScenario, PicturesAndTraces) {
    // Built by hand because `run` sets neither the pictures nor the trace. The picture directory
    // lies inside the fixture's, so it is removed with it.
    host::HostOptions options;
    options.keys = "snap Esc";
    options.snap_dir = snap_dir_ + "/pictures";
    options.snap_png = true;
    options.trace_path = snap_dir_ + "/trace.txt";
    const host::RunOutcome outcome = host::run_host(options);
    ASSERT_EQ(outcome.exit_status, 1);
    std::ifstream png(options.snap_dir + "/01.png", std::ios::binary);
    ASSERT_TRUE(png);
    // Eight signature bytes, four of length, four of type, then width at 16-19 and height at
    // 20-23.
    char header[24] = {};
    png.read(header, sizeof header);
    EXPECT_EQ(std::string(header + 1, 3), "PNG");
    // Width and height in the IHDR chunk, big-endian.
    EXPECT_EQ(static_cast<uint8_t>(header[18]) << 8 | static_cast<uint8_t>(header[19]), 720);
    EXPECT_EQ(static_cast<uint8_t>(header[22]) << 8 | static_cast<uint8_t>(header[23]), 400);

    std::ifstream trace(options.trace_path);
    std::string line;
    double previous_us = 0;
    int lines = 0;
    int parallel_port_accesses = 0;
    int interrupt_calls = 0;
    while (std::getline(trace, line)) {
        double time_us = 0;
        // Room for the longest kind, "iret", and its terminating zero.
        char kind[5] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %4s", &time_us, kind), 2) << line;
        // Equal times are allowed; only a step backwards fails.
        ASSERT_GE(time_us, previous_us) << line;
        previous_us = time_us;
        ++lines;
        const std::string what = kind;
        if (what == "int") ++interrupt_calls;
        // Other kinds carry different fields, which the port and value pattern below would not
        // match.
        if (what != "in" && what != "out") continue;
        unsigned port = 0, value = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%*f %*s %4X %2X", &port, &value), 2) << line;
        // The data, status and control registers of the port at 378h.
        if (port >= 0x378 && port <= 0x37A) ++parallel_port_accesses;
    }
    EXPECT_GT(lines, 1000);
    EXPECT_GT(parallel_port_accesses, 0);
    EXPECT_GT(interrupt_calls, 0);
}

}  // namespace
}  // namespace scenario
