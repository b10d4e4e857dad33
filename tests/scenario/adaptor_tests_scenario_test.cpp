// The Adaptor Tests item on machines with healthy and faulty adaptors: the
// verdicts of the test sequence as the panel shows them.
#include "scenario_fixture.h"

namespace scenario {
namespace {

// Runs the whole program through the host with a machine name and a script of keys, then reads the
// Adaptor Tests panel from the snapshots the script asked for. verdict picks out one value by its
// row, and shows_anywhere looks for a text whose position does not matter. Each test first asserts
// exit status 1, so the snapshots of a run that ended otherwise are not looked at.
class AdaptorTestsScenario : public ScenarioTest {
protected:
    // The value column of the panel (column 42) on `row`, trailing blanks cut.
    static std::string verdict(const host::ScreenSnapshot& panel, int row) {
        std::string text = text_at(panel, row, 42, 30);
        // For "Pass" and 26 blanks the last other character is at 3, so the text is cut from 4. In
        // a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves an empty
        // string.
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    static bool shows_anywhere(const host::ScreenSnapshot& screen, const std::string& text) {
        const int length = static_cast<int>(text.size());
        for (int row = 0; row < host::kScreenRows; ++row) {
            // The bound keeps the whole text inside the row, so the last start tried is
            // kScreenColumns - length. A text broken over two rows is not found.
            for (int column = 0; column + length <= host::kScreenColumns; ++column) {
                if (text_at(screen, row, column, length) == text) return true;
            }
        }
        return false;
    }
};

TEST_F(AdaptorTestsScenario, VerdictsOnEachKindOfAdaptor) {
    struct Case {
        const char* machine;
        // Seven columns are compared, so the blank in "Type I " is needed to tell it from "Type
        // II".
        const char* type;                   // the title bar from column 44
        std::vector<std::string> verdicts;  // rows 8 to 14
    };
    const std::string v = "Void - Driver Loaded";
    // The type2 list stops after five verdicts, so rows 13 and 14 are not checked for it. A RAM
    // failure also turns the last two verdicts void, whereas a corrupt EEPROM changes row 11
    // alone.
    const Case cases[] = {
        {"default",
         "Type I ",
         {"Pass", "7", "Pass - 32K", "Pass", "Bidirectional", "Pass", "Pass"}},
        {"type2", "Type II", {"Pass", "7", "Pass - 32K", "Pass", "Bidirectional"}},
        {"ram-8k", "Type I ", {"Pass", "7", "Pass - 8K", "Pass", "Bidirectional", "Pass", "Pass"}},
        {"ram-fail",
         "Type I ",
         {"Pass", "7", "Fail", "Pass", "Unidirectional", "Void - RAM failed", "Void - RAM failed"}},
        {"driver-loaded", "Type I ", {"Pass", v, v, "Pass", v, v, v}},
        {"netware", "Type I ", {"Pass", v, v, "Pass", v, v, v}},
        {"unidirectional",
         "Type I ",
         {"Pass", "7", "Pass - 32K", "Pass", "Unidirectional", "Pass", "Pass"}},
        {"corrupt-eeprom",
         "Type I ",
         {"Pass", "7", "Pass - 32K", "Fail", "Bidirectional", "Pass", "Pass"}},
    };
    for (const Case& c : cases) {
        // Right selects the second item and Enter opens it; the first Esc closes the panel and the
        // second leaves the program.
        const host::RunOutcome outcome = run(c.machine, "Right Enter snap:panel Esc Esc");
        ASSERT_EQ(outcome.exit_status, 1) << c.machine;
        const host::ScreenSnapshot& panel = snapshot(outcome, "panel");
        EXPECT_EQ(text_at(panel, 5, 30, 13), "Adaptor Tests") << c.machine;
        EXPECT_EQ(text_at(panel, 5, 44, 7), c.type) << c.machine;
        EXPECT_EQ(text_at(panel, 8, 12, 29), "Network Interface Controller:") << c.machine;
        for (size_t i = 0; i < c.verdicts.size(); ++i) {
            const int row = 8 + static_cast<int>(i);
            EXPECT_EQ(verdict(panel, row), c.verdicts[i]) << c.machine << " row " << row;
            // The colour is checked just under the expected text, ten cells for "Pass - 32K", and
            // not on the blanks behind it.
            EXPECT_TRUE(attributes_are(panel, row, 42, static_cast<int>(c.verdicts[i].size()),
                                       kPanelValueColour))
                << c.machine << " row " << row;
        }
        EXPECT_EQ(panel.cursor_row, 18);
        EXPECT_EQ(panel.cursor_column, 39);
    }
}

TEST_F(AdaptorTestsScenario, ClosingThePanelPutsTheMenuBack) {
    const host::RunOutcome outcome = run("default", "Right snap:before Enter Space snap:after Esc");
    ASSERT_EQ(outcome.exit_status, 1);
    const host::ScreenSnapshot& before = snapshot(outcome, "before");
    const host::ScreenSnapshot& after = snapshot(outcome, "after");
    EXPECT_EQ(after.characters, before.characters);
    EXPECT_EQ(after.attributes, before.attributes);
    EXPECT_EQ(after.cursor_row, before.cursor_row);
    EXPECT_EQ(after.cursor_column, before.cursor_column);
    // Equal snapshots alone would also pass if Right had not moved the selection; this pins both
    // to item 2.
    EXPECT_EQ(selected_item(after), 2);
}

TEST_F(AdaptorTestsScenario, AnAdaptorTakenOffIsNotFoundAgain) {
    // The adaptor goes before the item is opened and returns while the menu waits. No key moves
    // the selection in between, so the second Enter opens the same item, which must look for the
    // adaptor afresh each time.
    const host::RunOutcome outcome =
        run("default", "unplug Right Enter snap:gone Space snap:menu plug Enter snap:back Esc Esc");
    ASSERT_EQ(outcome.exit_status, 1);
    EXPECT_TRUE(shows_anywhere(snapshot(outcome, "gone"),
                               "No Tarvik Network Adaptor is connected to this PC"));
    EXPECT_TRUE(shows_anywhere(snapshot(outcome, "menu"), "Unit not detected"));
    EXPECT_EQ(verdict(snapshot(outcome, "back"), 8), "Pass");
    // The text seen in the menu while the adaptor was off must be gone once it is found again.
    EXPECT_FALSE(shows_anywhere(snapshot(outcome, "back"), "Unit not detected"));
}

TEST_F(AdaptorTestsScenario, NoAdaptorGivesTheMessage) {
    const host::RunOutcome outcome = run("no-adaptor", "Right Enter snap Space snap:menu Esc");
    ASSERT_EQ(outcome.exit_status, 1);
    // A snap without a name is stored under its number, here "01".
    EXPECT_TRUE(shows_anywhere(snapshot(outcome, "01"),
                               "No Tarvik Network Adaptor is connected to this PC"));
    // Closing the message must leave the selection on the item that raised it.
    EXPECT_EQ(selected_item(snapshot(outcome, "menu")), 2);
}

}  // namespace
}  // namespace scenario
