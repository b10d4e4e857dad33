// The panels that show what the survey found, opened from the menu.
#include "scenario_fixture.h"

namespace scenario {
namespace {

// Opens the Computer and Parallel Ports items by key script and compares fixed screen positions
// with what the chosen preset should show. Snapshots taken after a panel or message closes also
// prove that the menu came back with the same item selected. The key scripts end with an Esc on
// the menu, which gives exit status 1.
class PanelsScenario : public ScenarioTest {};

TEST_F(PanelsScenario, TheComputerPanelOnEachKindOfMachine) {
    struct Case {
        const char* machine;
        const char* model;
        const char* cpu;
        const char* speed;
        const char* dos;
    };
    const Case cases[] = {
        {"default", "PC/AT", "386", "33 MHz", "6.22"},
        {"xt", "PC/XT", "8088", "5 MHz", "3.30"},
        {"ps2", "IBM PS/2", "286", "10 MHz", "5.00"},
    };
    for (const Case& c : cases) {
        const host::RunOutcome outcome = run(c.machine, "Enter snap:panel Esc snap:menu Esc");
        ASSERT_EQ(outcome.exit_status, 1) << c.machine;
        const host::ScreenSnapshot& panel = snapshot(outcome, "panel");
        EXPECT_EQ(text_at(panel, 5, 36, 8), "Computer") << c.machine;
        // Captions end in column 39, the ":" stands in column 40.
        EXPECT_EQ(text_at(panel, 8, 28, 13), "Machine Name:") << c.machine;
        EXPECT_TRUE(attributes_are(panel, 8, 28, 13, kPanelLabelColour));
        // This caption is 22 characters long, so it starts at column 19 to put its colon in column
        // 40 as well.
        EXPECT_EQ(text_at(panel, 12, 19, 22), "Memory - Conventional:");
        // Checks text and colour of one value from column 42 on; the expected text sets the
        // length, so "640 K" covers columns 42 to 46.
        const auto value = [&](int row, const std::string& text) {
            EXPECT_EQ(text_at(panel, row, 42, static_cast<int>(text.size())), text)
                << c.machine << " row " << row;
            EXPECT_TRUE(
                attributes_are(panel, row, 42, static_cast<int>(text.size()), kPanelValueColour));
        };
        value(8, c.model);
        value(9, c.cpu);
        value(10, c.speed);
        value(11, c.dos);
        value(12, "640 K");
        // Closed by Esc: the menu is back, the key did not reach it.
        const host::ScreenSnapshot& menu = snapshot(outcome, "menu");
        EXPECT_EQ(selected_item(menu), 1);
        EXPECT_EQ(menu.cursor_row, 6);
        // The cursor rests on the title: the box starts at column 8, its centre is 8 + 11 = 19,
        // and half of "Computer" is 4, which gives 15.
        EXPECT_EQ(menu.cursor_column, 15);
    }
}

TEST_F(PanelsScenario, TheParallelPortsPanelListsTheBiosTable) {
    // Down goes from item 1 to 3. A snap without a name is stored under its number, hence "01"
    // below. Enter closes the panel here, and Esc ends the program.
    const host::RunOutcome outcome = run("two-ports", "Down Enter snap Enter Esc");
    ASSERT_EQ(outcome.exit_status, 1);
    const host::ScreenSnapshot& panel = snapshot(outcome, "01");
    EXPECT_EQ(text_at(panel, 5, 33, 14), "Parallel Ports");
    EXPECT_EQ(text_at(panel, 7, 12, 44), "2 parallel ports were found on this machine.");
    EXPECT_EQ(text_at(panel, 10, 12, 31), "LPT Number      Address    Type");
    EXPECT_EQ(text_at(panel, 12, 16, 1), "1");
    EXPECT_EQ(text_at(panel, 12, 29, 4), "0378");
    EXPECT_EQ(text_at(panel, 13, 29, 4), "0278");
    // LPT n stands in row 11 + n, so rows 14 and 15 are LPT3 and LPT4, listed even though they
    // have no port.
    EXPECT_EQ(text_at(panel, 14, 29, 14), "Does not exist");
    EXPECT_EQ(text_at(panel, 15, 16, 1), "4");
    EXPECT_EQ(text_at(panel, 15, 29, 14), "Does not exist");
}

TEST_F(PanelsScenario, NoPortsGivesTheMessageInsteadOfThePanel) {
    // Space must be used up by the message: on the menu it would end the program before the second
    // snapshot.
    const host::RunOutcome outcome = run("no-ports", "Down Enter snap Space snap:menu Esc");
    ASSERT_EQ(outcome.exit_status, 1);
    const host::ScreenSnapshot& alert = snapshot(outcome, "01");
    bool found = false;
    const std::string message = "No parallel ports have been detected on this PC";
    // The message may stand anywhere. It has 47 characters, so columns 0 to 33 are tried. Testing
    // found in both loops keeps the next comparison from overwriting a hit.
    for (int row = 0; row < host::kScreenRows && !found; ++row) {
        for (int column = 0; column + message.size() <= 80 && !found; ++column) {
            found = text_at(alert, row, column, static_cast<int>(message.size())) == message;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(selected_item(snapshot(outcome, "menu")), 3);
}

}  // namespace
}  // namespace scenario
