// The panels over the menu: Help, Computer and Parallel Ports, and the
// message box of an empty case.
#include <gtest/gtest.h>

#include "support/system_harness.h"

namespace {

using namespace test_support;

// The three screens are filled in while the steps run, and the result once the run has ended.
struct PanelRun {
    Screen before;
    Screen open;
    Screen after;
    RunResult result;
};

// Captures the menu, the open panel, and the menu after `close` closed it.
PanelRun run_panel(const sim::MachineConfig& config, int item, sim::KeyStroke close = keys::Esc) {
    // The capture steps are given the members of `out` to fill, so `out` must stay in place until
    // run() returns.
    SystemRun run(config);
    PanelRun out;
    std::vector<Step> steps;
    // The menu starts on item 1, so item n takes n - 1 Tabs: five for Help, none for Computer.
    // `before` is captured after them, so it already shows the item selected and can be compared
    // with `after`.
    for (int i = 1; i < item; ++i) steps.push_back(key(keys::Tab));
    steps.push_back(capture(out.before));
    steps.push_back(key(keys::Enter));
    steps.push_back(capture(out.open));
    steps.push_back(key(close));
    steps.push_back(capture(out.after));
    // The panel is closed by now, so this Esc goes to the menu and ends the program.
    steps.push_back(key(keys::Esc));
    out.result = run.run({}, steps);
    return out;
}

TEST(HelpPanel, ShowsTheHelpLinesAndRestoresEveryCellAndTheCursor) {
    for (const char* machine : {"default", "mono"}) {
        PanelRun help = run_panel(preset(machine), 6);
        EXPECT_EQ(help.open.text(5, 38, 4), "Help") << machine;
        EXPECT_EQ(help.open.text(7, 10, 56),
                  " This diagnostic utility is used for troubleshooting the");
        EXPECT_EQ(help.open.text(8, 10, 30), "Tarvik Pocket network adaptor.");
        EXPECT_EQ(help.open.text(9, 10, 2), "  ");
        EXPECT_EQ(help.open.text(10, 10, 55),
                  "Please contact Dunmorrow Systems if you cannot get your");
        EXPECT_EQ(help.open.text(11, 10, 16), "adaptor to work.");
        EXPECT_EQ(help.open.text(13, 10, 10), "Dunmorrow ");
        EXPECT_EQ(help.open.text(14, 10, 10), "Telephone ");
        // The cursor must rest on the O of the OK button, so the two checks below use the same row
        // and column.
        EXPECT_EQ(help.open.at(18, 39).character, 'O');
        EXPECT_EQ(help.open.cursor_row, 18);
        EXPECT_EQ(help.open.cursor_column, 39);
        EXPECT_TRUE(help.after == help.before) << machine;
        EXPECT_EQ(help.result.exit_code, 1);
    }
}

// In a colour text attribute the high digit is the background and the low digit the foreground:
// 71h is blue on light grey, 30h black on cyan, 08h dark grey on black.
TEST(HelpPanel, PanelColoursAndShadowInColour) {
    PanelRun help = run_panel(preset(), 6);
    EXPECT_EQ(help.open.at(7, 10).attribute, 0x71);  // body colour 1
    EXPECT_EQ(help.open.at(5, 38).attribute, 0x30);  // title bar colour 2
    EXPECT_EQ(help.open.at(6, 76).attribute, 0x08);  // shadow right of the frame
    EXPECT_EQ(help.open.at(21, 77).attribute, 0x08);
}

// The key that closes a panel is used up: Enter closes Help without opening
// it again, and an arrow key does not move the selection.
TEST(HelpPanel, TheClosingKeyDoesNotReachTheMenu) {
    // `after` is captured directly after the closing key, so a key passed on to the menu would
    // already show as a difference from `before`.
    for (const sim::KeyStroke close : {keys::Enter, keys::Down}) {
        PanelRun help = run_panel(preset(), 6, close);
        EXPECT_TRUE(help.after == help.before);
    }
}

TEST(ComputerPanel, ShowsTheSurveyOfTheDefaultMachine) {
    PanelRun computer = run_panel(preset(), 1);
    const Screen& s = computer.open;
    EXPECT_EQ(s.text(5, 36, 8), "Computer");
    // The labels are right-aligned, with their colons in column 40 (28 + 13 and 19 + 22 both give
    // 41, the column after), and the values start in column 42.
    EXPECT_EQ(s.text(8, 28, 13), "Machine Name:");
    EXPECT_EQ(s.at(8, 28).attribute, 0x74);
    EXPECT_EQ(s.text(12, 19, 22), "Memory - Conventional:");
    // The blank at the end of each expected value is part of the check: it proves that the value
    // stops there, so "386 " would not match a longer processor name.
    EXPECT_EQ(s.text(8, 42, 6), "PC/AT ");
    EXPECT_EQ(s.at(8, 42).attribute, 0x70);
    EXPECT_EQ(s.text(9, 42, 4), "386 ");
    EXPECT_EQ(s.text(10, 42, 7), "33 MHz ");
    EXPECT_EQ(s.text(11, 42, 5), "6.22 ");
    EXPECT_EQ(s.text(12, 42, 6), "640 K ");
    EXPECT_TRUE(computer.after == computer.before);
}

TEST(ComputerPanel, SurveyOfOtherMachines) {
    struct Case {
        const char* machine;
        const char* name;
        const char* cpu;
        const char* dos;
    };
    for (const Case& c :
         {Case{"xt", "PC/XT ", "8088 ", "3.30 "}, Case{"ps2", "IBM PS/2 ", "", ""}}) {
        PanelRun computer = run_panel(preset(c.machine), 1);
        EXPECT_EQ(computer.open.text(8, 42, std::string(c.name).size()), c.name) << c.machine;
        // An empty expectation means that this row of the panel is not compared for that machine.
        if (*c.cpu) {
            EXPECT_EQ(computer.open.text(9, 42, std::string(c.cpu).size()), c.cpu);
        }
        if (*c.dos) {
            EXPECT_EQ(computer.open.text(11, 42, std::string(c.dos).size()), c.dos);
        }
    }
}

// This text stands in the menu's own box, with no panel opened. It is compared exactly, and it
// spells the unit "Mhz" where the Computer panel writes "MHz".
TEST(ComputerItem, StatusShowsProcessorAndMeasuredSpeed) {
    SystemRun run(preset());
    Screen menu;
    run.run({}, {capture(menu), key(keys::Esc)});
    EXPECT_EQ(menu.text(8, 13, 12), " 386 33 Mhz ");
}

TEST(PortsPanel, ListsTheDefaultMachinesPort) {
    PanelRun ports = run_panel(preset(), 3);
    const Screen& s = ports.open;
    EXPECT_EQ(s.text(5, 33, 14), "Parallel Ports");
    EXPECT_EQ(s.text(7, 12, 42), "1 parallel port was found on this machine.");
    EXPECT_EQ(s.text(10, 12, 31), "LPT Number      Address    Type");
    EXPECT_EQ(s.at(11, 12), (Cell{'-', 0x70}));
    // The port with LPT number n stands in row 11 + n, so LPT 1 is in row 12 and LPT 4 in row 15.
    // A number without a port keeps its row and says so in the address column.
    EXPECT_EQ(s.text(12, 16, 1), "1");
    EXPECT_EQ(s.text(12, 29, 4), "0378");
    EXPECT_EQ(s.text(12, 39, 25), "Standard - Bi-directional");
    EXPECT_EQ(s.text(13, 16, 1), "2");
    EXPECT_EQ(s.text(13, 29, 14), "Does not exist");
    EXPECT_EQ(s.text(15, 16, 1), "4");
    EXPECT_TRUE(ports.after == ports.before);
}

// The steps are written out here because the beep count has to be read between the capture of the
// menu and the Enter, where run_panel has no place for it. Beeps sounded before that moment then
// do not count, and exactly one more is expected at the end.
TEST(PortsPanel, NoPortsShowsTheMessageBoxWithABeepInstead) {
    SystemRun run(preset("no-ports"));
    Screen before, message, after;
    uint64_t beeps_before = 0;
    std::vector<Step> steps = {key(keys::Tab),
                               key(keys::Tab),
                               capture(before),
                               check([&](sim::Machine& m) { beeps_before = m.system_port().beep_count(); }),
                               key(keys::Enter),
                               capture(message),
                               key(keys::Esc),
                               capture(after),
                               key(keys::Esc)};
    run.run({}, steps);
    EXPECT_EQ(message.text(13, 17, 47), "No parallel ports have been detected on this PC");
    // The button is centred on the 80 columns: (80 - 6) / 2 = 37.
    EXPECT_EQ(message.text(14, 37, 6), "< OK >");
    EXPECT_EQ(run.machine().system_port().beep_count(), beeps_before + 1);
    EXPECT_TRUE(after == before);
    // The menu box already reports the lack of ports before the item is opened, so this is read
    // from `before`.
    EXPECT_EQ(before.text(14, 11, 17), "No parallel ports");
}

}  // namespace
