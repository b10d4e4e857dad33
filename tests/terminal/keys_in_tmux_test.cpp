// Every key the menu and the line editor act on, pressed in a tmux pane
// under each terminal type tmux and the Linux console set, has its effect;
// sequences no key sends in these terminals do nothing at all.
#include <gtest/gtest.h>

#include <string>

#include "terminal/tmux_pane.h"

namespace terminal_test {
namespace {

struct TerminalType {
    const char* term;
    // The entry switches the keypad to application mode (smkx), so that
    // tmux sends the keypad's own sequences; without it the keypad types
    // plain digits and Enter.
    bool application_keypad;
};

const TerminalType kTerminalTypes[] = {
    {"xterm-256color", true},  {"tmux-256color", true}, {"screen", true},
    {"screen-256color", true}, {"linux", false},        {"vt100", true},
};

// The menu's item boxes: the selected one has a double frame, its top-left
// corner at one of these rows and columns.
constexpr int kItemBoxRows[] = {5, 11, 17};
constexpr int kItemBoxColumns[] = {8, 50};

int selected_item(const PaneScreen& screen) {
    for (int band = 0; band < 3; ++band) {
        const size_t row = static_cast<size_t>(kItemBoxRows[band]);
        if (row >= screen.rows.size()) return 0;
        for (int side = 0; side < 2; ++side) {
            const size_t column = static_cast<size_t>(kItemBoxColumns[side]);
            if (column < screen.rows[row].size() && screen.rows[row][column] == U'\u2554') {
                return band * 2 + side + 1;
            }
        }
    }
    return 0;
}

// The serial-number field of the EEPROM Correction dialog: row 11, six
// columns from 38, the free places shown as dots.
constexpr size_t kFieldRow = 11;
constexpr size_t kFieldColumn = 38;
constexpr size_t kFieldWidth = 6;

std::u32string field_text(const PaneScreen& screen) {
    if (screen.rows.size() <= kFieldRow ||
        screen.rows[kFieldRow].size() < kFieldColumn + kFieldWidth)
        return U"?";
    std::u32string text = screen.rows[kFieldRow].substr(kFieldColumn, kFieldWidth);
    while (!text.empty() && text.back() == U'.') text.pop_back();
    return text;
}

// One key and what must show after it: the selected menu item, the field's
// text with the cursor's column, a text on the screen, or the cursor alone.
struct Step {
    const char* key;  // a tmux key name, or "hex:" and the bytes
    int menu_item;
    const char32_t* field;
    int cursor_column;
    const char* shows;
    int cursor_row;
};

Step menu(const char* key, int item) {
    return {key, item, nullptr, 0, nullptr, 0};
}
Step field(const char* key, const char32_t* text, int cursor_column) {
    return {key, 0, text, cursor_column, nullptr, 0};
}
Step shows(const char* key, const char* text) {
    return {key, 0, nullptr, 0, text, 0};
}
Step cursor(const char* key, int column, int row) {
    return {key, 0, nullptr, column, nullptr, row};
}

bool reached(const Step& step, const PaneScreen& screen) {
    if (step.menu_item != 0) return selected_item(screen) == step.menu_item;
    if (step.field != nullptr) {
        return field_text(screen) == step.field && screen.cursor_column == step.cursor_column &&
               screen.cursor_row == static_cast<int>(kFieldRow);
    }
    if (step.shows != nullptr) return screen.contains(step.shows);
    return screen.cursor_column == step.cursor_column && screen.cursor_row == step.cursor_row;
}

// Sequences no key of these terminals sends: each must be taken whole.
const char* const kUnknownSequences[] = {
    "hex:1b 5b 39 39 7e",     // Esc [ 99 ~
    "hex:1b 5b 31 3b 39 51",  // Esc [ 1 ; 9 Q, a modifier no key has
    "hex:1b 4f 7a",           // Esc O z
};

std::vector<Step> script_for(const TerminalType& type) {
    std::vector<Step> steps = {
        menu("Right", 2), menu("Left", 1), menu("Tab", 2), menu("BTab", 3),  menu("End", 6),
        menu("Home", 1),  menu("Down", 3), menu("Up", 1),  menu("NPage", 3), menu("PPage", 1),
    };
    if (type.application_keypad) {
        // The keypad's digits are its cursor keys to the menu, as on a PC.
        const Step keypad[] = {menu("KP6", 2), menu("KP4", 1), menu("KP2", 3), menu("KP8", 1),
                               menu("KP1", 6), menu("KP7", 1), menu("KP3", 3), menu("KP9", 1)};
        steps.insert(steps.end(), std::begin(keypad), std::end(keypad));
    }
    for (const char* sequence : kUnknownSequences) steps.push_back(shows(sequence, "Use "));
    const Step rest[] = {
        // Nothing came of the sequences: the next key acts on the menu.
        menu("Right", 2),
        menu("Left", 1),
        shows("Enter", "Machine Name"),
        menu("Escape", 1),
        shows("KPEnter", "Machine Name"),
        menu("Space", 1),
        menu("Right", 2),
        menu("Down", 4),
        shows("Enter", "The EEPROM data has been corrupted."),
        // The line editor, from the pre-filled 115 with the cursor behind it.
        field("Enter", U"115", 41),
        field("Left", U"115", 40),
        field("Home", U"115", 38),
        field("Right", U"115", 39),
        field("End", U"115", 41),
        field("Up", U"115", 40),
        field("Down", U"115", 41),
        field("PPage", U"115", 38),
        field("NPage", U"115", 41),
        field("BSpace", U"11", 40),
        field("KP5", U"115", 41),
        field("KP0", U"1150", 42),
        field("7", U"11507", 43),
        field("Home", U"11507", 38),
        field("DC", U"1507", 38),
        // Insert of the cursor block has character E0h, shown as a right arrow.
        field("IC", U"\u21921507", 39),
        field("BSpace", U"1507", 38),
        field("F2", U"1507", 38),
        field("hex:1b 5b 39 39 7e", U"1507", 38),
        field("End", U"1507", 42),
        shows("Enter", "Invalid serial number"),
        menu("Escape", 4),
        shows("Enter", "The EEPROM data has been corrupted."),
        field("Enter", U"115", 41),
        // F1 ends the editing; the dialog waits at its OK button.
        cursor("F1", 39, 18),
        // A key leaves the dialog for the data panel, another the panel.
        shows("Space", "Use "),
        menu("Tab", 4),
    };
    steps.insert(steps.end(), std::begin(rest), std::end(rest));
    return steps;
}

class KeysInTmux : public testing::TestWithParam<TerminalType> {};

TEST_P(KeysInTmux, EveryKeyOfTheMenuAndTheLineEditorActs) {
    const TerminalType& type = GetParam();
    TmuxPane pane(type.term, 80, 25, "--fast --machine corrupt-eeprom");
    PaneScreen screen = pane.wait_for([](const PaneScreen& s) { return selected_item(s) == 1; });
    ASSERT_EQ(selected_item(screen), 1) << screen.text();

    for (const Step& step : script_for(type)) {
        const std::string key = step.key;
        if (key.rfind("hex:", 0) == 0) {
            pane.send_bytes(key.substr(4));
        } else {
            pane.send_key(key);
        }
        screen = pane.wait_for([&step](const PaneScreen& s) { return reached(step, s); });
        ASSERT_TRUE(reached(step, screen)) << "TERM=" << type.term << ", after " << key << ":\n"
                                           << screen.text();
    }
    // Space ends the utility from the menu, and the terminal is as it was.
    pane.send_key("Space");
    EXPECT_EQ(pane.exit_status(), 1);
    EXPECT_EQ(pane.settings_after(), pane.settings_before());
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeysInTmux, testing::ValuesIn(kTerminalTypes),
                         [](const testing::TestParamInfo<TerminalType>& info) {
                             std::string name = info.param.term;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace terminal_test
