// KORVEDIA.COM in DOSBox, driven by keys stuffed into the BIOS keyboard
// buffer: every menu item opened and closed, in colour and with /B, on the
// pinned configuration (no parallel port) and on DOSBox's stock one (its
// Disney Sound Source on LPT1, so the census reaches INT 17h). The
// screen capture shows each screen at the moment the program waited for a
// key, so the walk is checked step by step, not only by its end.
//
// The BIOS buffer holds 15 keys, and opening and closing the six items with
// the moves between them and the final key takes 17, so the items are split
// over two walks. The first walk closes the Adaptor Tests message box with
// F1, a key without a character: DOS hands its 00h to the message box and
// keeps the scan code pending, and the Adaptor Data message box then takes
// that pending code and closes at once, without a key of its own.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dos/dosbox_session.h"

namespace {

using dos_test::CapturedScreen;

// What a screen shows when the program reads a key.
struct Step {
    enum class Kind { Menu, Panel, Message };
    Kind kind;
    int item;          // Menu: the selected item, 1 to 6
    const char* text;  // Panel: its title; Message: its text
};

Step menu(int item) {
    return {Step::Kind::Menu, item, nullptr};
}
Step panel(const char* title) {
    return {Step::Kind::Panel, 0, title};
}
Step message(const char* text) {
    return {Step::Kind::Message, 0, text};
}

const char kNoAdaptor[] = "No Tarvik Network Adaptor is connected to this PC";
const char kNoPorts[] = "No parallel ports have been detected on this PC";

struct Walk {
    const char* name;
    bool stock;  // DOSBox's stock configuration
    const char* keys;
    std::vector<Step> steps;
};

const char kFirstWalkKeys[] =
    "ENTER ESC RIGHT ENTER F1 DOWN ENTER LEFT ENTER ESC DOWN ENTER ESC ESC";

// Every panel is closed with Escape where a key closes it, so that a panel
// that did not wait for its key would let Escape end the program early.
const Walk kWalks[] = {
    {"ComputerAdaptorItemsPortsNetwork",
     false,
     kFirstWalkKeys,
     {menu(1), panel("Computer"), menu(1), menu(2), message(kNoAdaptor), menu(2), menu(4),
      message(kNoAdaptor), menu(4), menu(3), message(kNoPorts), menu(3), menu(5), panel("Network"),
      menu(5)}},
    // The keypad's Enter comes from the enhanced keyboard with scan code E0h.
    {"HelpByKeypadEnter", false, "END KPENTER ESC ESC", {menu(1), menu(6), panel("Help"), menu(6)}},
    // On the stock configuration the Parallel Ports item opens its panel.
    {"StockComputerAdaptorItemsPortsNetwork",
     true,
     kFirstWalkKeys,
     {menu(1), panel("Computer"), menu(1), menu(2), message(kNoAdaptor), menu(2), menu(4),
      message(kNoAdaptor), menu(4), menu(3), panel("Parallel Ports"), menu(3), menu(5),
      panel("Network"), menu(5)}},
    {"StockHelpByKeypadEnter",
     true,
     "END KPENTER ESC ESC",
     {menu(1), menu(6), panel("Help"), menu(6)}},
};

// Where the cursor stands while item n is selected: on the first column of
// its title, on the row below the box's top edge.
struct ItemTitle {
    int row;
    int column;
    const char* title;
};
const ItemTitle kItemTitles[7] = {
    {0, 0, ""},
    {6, 15, "Computer"},
    {6, 55, "Adaptor Tests"},
    {12, 12, "Parallel Ports"},
    {12, 55, "Adaptor Data"},
    {18, 16, "Network"},
    {18, 59, "Help"},
};
constexpr int kOkRow = 18;
constexpr int kOkColumn = 39;
constexpr int kPanelTitleRow = 5;
constexpr int kMessageRow = 13;
constexpr int kMessageOkRow = 14;

::testing::AssertionResult shows(const CapturedScreen& screen, const Step& step) {
    const int row = screen.cursor_row;
    const int column = screen.cursor_column;
    switch (step.kind) {
        case Step::Kind::Menu: {
            const ItemTitle& item = kItemTitles[step.item];
            if (row == item.row && column == item.column &&
                screen.row_text(row).compare(column, std::string(item.title).size(), item.title) ==
                    0) {
                return ::testing::AssertionSuccess();
            }
            return ::testing::AssertionFailure()
                   << "expected the menu with item " << step.item << " selected, got:\n"
                   << screen.dump();
        }
        case Step::Kind::Panel:
            if (row == kOkRow && column == kOkColumn &&
                screen.row_text(kPanelTitleRow).find(step.text) != std::string::npos) {
                return ::testing::AssertionSuccess();
            }
            return ::testing::AssertionFailure()
                   << "expected the panel \"" << step.text << "\", got:\n"
                   << screen.dump();
        case Step::Kind::Message:
            if (row == kMessageOkRow && column == kOkColumn &&
                screen.row_text(kMessageRow).find(step.text) != std::string::npos) {
                return ::testing::AssertionSuccess();
            }
            return ::testing::AssertionFailure()
                   << "expected the message \"" << step.text << "\", got:\n"
                   << screen.dump();
    }
    return ::testing::AssertionFailure() << "unknown step";
}

int cells_with_attribute(const CapturedScreen& screen, uint8_t attribute) {
    int count = 0;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            if (screen.attribute(row, column) == attribute) ++count;
        }
    }
    return count;
}

std::string closing_output() {
    return "TARVIK Pocket Network Adaptor. Diagnostics Utility, Version 2.00 : Finished\r\n ";
}

struct WalkCase {
    const Walk* walk;
    bool black_and_white;
};

void PrintTo(const WalkCase& test_case, std::ostream* out) {
    *out << test_case.walk->name << (test_case.black_and_white ? " /B" : "");
}

class MenuWalkInDosbox : public ::testing::TestWithParam<WalkCase> {};

TEST_P(MenuWalkInDosbox, OpensEveryPanelOnItsKeysAndEndsWithTheClosingLine) {
    const WalkCase& test_case = GetParam();
    const Walk& walk = *test_case.walk;
    const std::string command = test_case.black_and_white ? "KORVEDIA /B" : "KORVEDIA";
    dos_test::DosboxSettings settings;
    settings.stock = walk.stock;
    const dos_test::DosboxRun run = dos_test::run_in_dosbox(
        {"SCRNCAP", std::string("KEYSTUFF ") + walk.keys}, command, settings);

    EXPECT_EQ(run.runner_status, 1) << "1 is the errorlevel; 124 means the time limit ran out";
    EXPECT_EQ(run.errorlevel, 1);
    EXPECT_EQ(run.standard_output, closing_output());
    ASSERT_EQ(run.screens.size(), walk.steps.size()) << "one screen per key read";
    for (size_t i = 0; i < walk.steps.size(); ++i) {
        EXPECT_TRUE(shows(run.screens[i], walk.steps[i])) << "at key " << i + 1;
    }

    // The first menu screen in the colours of the mode: the backdrop
    // (colour 12) and the selected item's title (colour 9); and the first
    // panel with the shadow (attribute 08h) that only the colour mode draws.
    const CapturedScreen& first = run.screens.front();
    const ItemTitle& selected = kItemTitles[walk.steps.front().item];
    const uint8_t backdrop = first.attribute(4, 0);
    const uint8_t selected_title = first.attribute(selected.row, selected.column);
    size_t first_panel = 0;
    while (walk.steps[first_panel].kind != Step::Kind::Panel) ++first_panel;
    const int shadow_cells = cells_with_attribute(run.screens[first_panel], 0x08);
    if (test_case.black_and_white) {
        EXPECT_EQ(backdrop, 0x07);
        EXPECT_EQ(selected_title, 0x0F);
        EXPECT_EQ(shadow_cells, 0);
    } else {
        EXPECT_EQ(backdrop, 0x13);
        EXPECT_EQ(selected_title, 0x4E);
        EXPECT_GT(shadow_cells, 0);
    }
    EXPECT_EQ(first.character(4, 0), 0xB1) << "the shaded backdrop";
}

INSTANTIATE_TEST_SUITE_P(Walks, MenuWalkInDosbox,
                         ::testing::Values(WalkCase{&kWalks[0], false}, WalkCase{&kWalks[0], true},
                                           WalkCase{&kWalks[1], false}, WalkCase{&kWalks[1], true},
                                           WalkCase{&kWalks[2], false}, WalkCase{&kWalks[3], false},
                                           WalkCase{&kWalks[3], true}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                             return std::string(info.param.walk->name) +
                                    (info.param.black_and_white ? "BlackAndWhite" : "Colour");
                         });

}  // namespace
