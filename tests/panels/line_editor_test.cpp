// The line editor of the EEPROM Correction dialog, driven key by key on a
// simulated PC: the text it leaves, the key that ended it, the beeps, the
// cursor and the colours of the field.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_state.h"
#include "panels/line_editor.h"
#include "platform/sim_pc.h"
#include "sim/firmware/bios_keyboard.h"
#include "sim/firmware/firmware.h"
#include "sim/machine.h"
#include "sim/simulated_pc.h"
#include "support/system_harness.h"

namespace {

using test_support::read_screen;
using test_support::Screen;
namespace keys = test_support::keys;

// The tests read the first text cell one row below and two columns right of this position: row 10
// + 1 = 11, column 36 + 2 = 38.
constexpr EntryField kField{10, 36};
constexpr int kTextRow = 11;
constexpr int kTextColumn = 38;

// Builds the keystroke for a typed character. A digit's scan code comes from its place in the row:
// '1' is at index 0 and gives 02h, '0' is at index 9 and gives 0Bh. Characters without a branch of
// their own get scan code 0.
sim::KeyStroke ch(char c) {
    // Scan codes of the digit row and of a few letters; the editor acts on
    // the character of these keys.
    static const char kDigitRow[] = "1234567890";
    // strchr also finds the terminating zero, at index 10, so without the test for c != 0 below a
    // zero character would pass as a digit key with scan code 0Ch.
    const char* at = std::strchr(kDigitRow, c);
    if (c != 0 && at != nullptr) return {static_cast<uint8_t>(0x02 + (at - kDigitRow)), uint8_t(c)};
    if (c == ' ') return keys::Space;
    if (c == 'A') return {0x1E, 0x41};
    return {0x00, static_cast<uint8_t>(c)};  // typed through Alt and the keypad
}
constexpr sim::KeyStroke kBackspace{0x0E, 0x08};
// Delete and Insert carry E0h in the character byte, whereas the keypad Home below carries 00h.
// The scan code is what tells such keys apart.
constexpr sim::KeyStroke kDelete{0x53, 0xE0};
constexpr sim::KeyStroke kInsert{0x52, 0xE0};
constexpr sim::KeyStroke kCtrlA{0x1E, 0x01};
constexpr sim::KeyStroke kF2{0x3C, 0x00};
constexpr sim::KeyStroke kKeypadHome{0x47, 0x00};  // Num Lock off

// Types the keys one by one, each when the editor asks, and notes the
// screen each time it asks.
class KeyList : public sim::KeyFeeder {
public:
    explicit KeyList(std::vector<sim::KeyStroke> keys) : keys_(keys.begin(), keys.end()) {}
    // The screen is taken before the key is typed, so screens[i] shows what the editor had drawn
    // before it received key i. A run that ends on its last key therefore leaves as many screens
    // as keys; a starved wait adds one more.
    void on_key_poll(sim::Machine& machine, bool) override {
        screens.push_back(read_screen(machine));
        if (keys_.empty()) return;  // the machine then records a starved key wait
        sim::type_key(machine, keys_.front());
        keys_.pop_front();
    }
    std::vector<Screen> screens;

private:
    std::deque<sim::KeyStroke> keys_;
};

struct EditRun {
    std::string text;
    uint8_t scan = 0;
    uint64_t beeps = 0;
    std::vector<Screen> screens;  // before each key
    Screen after;
};

// Runs edit_field once on a newly built machine and gathers all that the tests compare. The
// machine has to be attached before the console set-up calls, and the feeder set before the editor
// first asks for a key. No cursor position or beep count carries over from an earlier call.
EditRun edit(const char* prefill, std::vector<sim::KeyStroke> keys,
             sim::KeyboardKind keyboard = sim::KeyboardKind::Enhanced) {
    sim::MachineConfig config;
    config.pc.keyboard = keyboard;
    sim::SimulatedPc pc(config);
    sim::Machine& machine = pc.machine;
    // This needs a name: an unnamed temporary would be destroyed at the end of the statement,
    // before the editor runs.
    const sim_pc::AttachedMachine attached(&pc);
    // The flag is a global that outlives the simulated machine, so it is set again for each run
    // instead of relying on what an earlier test left.
    black_and_white = 0;
    init_keyboard();
    capture_video_state();
    KeyList feeder(std::move(keys));
    machine.set_key_feeder(&feeder);

    // Six characters and their terminator fill bytes 0 to 6. Byte 7 starts as zero and is checked
    // after the run, which catches a character shifted too far. The prefill may hold seven
    // characters at most, or strcpy runs past the array.
    char text[8] = {};
    std::strcpy(text, prefill);
    EditRun run;
    try {
        run.scan = edit_field(kField, text, 6);
    } catch (const sim_pc::MachineFaulted& fault) {
        // The failure is recorded without leaving the function, so the text and screens gathered
        // so far are still returned; scan then keeps its initial 0.
        ADD_FAILURE() << "the editor wanted more keys: " << fault.description;
    }
    EXPECT_EQ(text[7], 0) << "the byte behind the insert room";
    run.text = text;
    run.beeps = machine.system_port().beep_count();
    run.screens = feeder.screens;
    run.after = read_screen(machine);
    // The feeder is a local object, so the machine's pointer to it is cleared before it goes out
    // of scope.
    machine.set_key_feeder(nullptr);
    return run;
}

std::string field_cells(const Screen& screen) {
    return screen.text(kTextRow, kTextColumn, 6);
}

TEST(LineEditor, KeySequences) {
    // One row of the table: the starting text, the keys, and the text and number of beeps expected
    // after them.
    struct Case {
        const char* name;
        const char* prefill;
        std::vector<sim::KeyStroke> keys;  // the last one finishes
        const char* text;
        uint64_t beeps;
    };
    const std::string e0 = "\xE0";
    // Positions count from 0. In "insert at 2 of six", End gives position 6 and four Lefts give 2;
    // the 7 makes 1273456, which is cut to 127345. When appending eight digits, the 7 replaces the
    // 6 in the last place and the 8 then replaces the 7, leaving 123458. After Ctrl-A the prefill
    // is no longer replaced, so the 2 is appended: 1152.
    const Case cases[] = {
        {"first character replaces the prefix", "115", {ch('2'), keys::Enter}, "2", 0},
        {"End keeps the prefix",
         "115",
         {keys::End, ch('2'), ch('0'), ch('3'), keys::Enter},
         "115203",
         0},
        {"Right keeps the prefix",
         "115",
         {keys::Right, ch('2'), ch('0'), ch('3'), keys::Enter},
         "115203",
         0},
        {"Home then 9", "115", {keys::Home, ch('9'), keys::Enter}, "9115", 0},
        {"PgUp acts as Home", "121", {keys::PgUp, ch('9'), keys::Enter}, "9121", 0},
        {"PgDn acts as End", "121", {keys::PgDn, ch('0'), keys::Enter}, "1210", 0},
        {"insert at 2 of six drops the last",
         "123456",
         {keys::End, keys::Left, keys::Left, keys::Left, keys::Left, ch('7'), keys::Enter},
         "127345",
         0},
        {"Up moves left like Left",
         "123456",
         {keys::End, keys::Up, keys::Up, ch('7'), keys::Enter},
         "123475",
         0},
        {"typing behind six replaces the sixth",
         "123456",
         {keys::End, ch('9'), keys::Enter},
         "123459",
         0},
        {"appending stops at six",
         "",
         {ch('1'), ch('2'), ch('3'), ch('4'), ch('5'), ch('6'), ch('7'), ch('8'), keys::Enter},
         "123458",
         0},
        {"Backspace first empties", "115", {kBackspace, keys::Enter}, "", 0},
        {"Delete first empties", "115", {kDelete, keys::Enter}, "", 0},
        {"Backspace later removes one", "115", {keys::End, kBackspace, keys::Enter}, "11", 0},
        {"Delete later removes one", "115", {keys::Home, kDelete, keys::Enter}, "15", 0},
        {"Down moves right like Right",
         "115",
         {keys::Home, keys::Down, kDelete, keys::Enter},
         "15",
         0},
        {"Backspace at the start does nothing",
         "115",
         {keys::Home, kBackspace, keys::Enter},
         "115",
         0},
        {"Delete at the end does nothing", "115", {keys::End, kDelete, keys::Enter}, "115", 0},
        {"Right stops at the end",
         "115",
         {keys::End, keys::Right, keys::Right, ch('0'), keys::Enter},
         "1150",
         0},
        {"Left stops at the start",
         "115",
         {keys::Home, keys::Left, ch('0'), keys::Enter},
         "0115",
         0},
        {"control character beeps and ends the prefill",
         "115",
         {kCtrlA, ch('2'), keys::Enter},
         "1152",
         1},
        {"function key beeps", "115", {kF2, kF2, keys::Enter}, "115", 2},
        {"keypad Home without Num Lock moves by its scan code",
         "115",
         {kKeypadHome, ch('8'), keys::Enter},
         "8115",
         0},
        {"Insert arrives as the character E0h",
         "115",
         {keys::End, kInsert, keys::Enter},
         "115\xE0",
         0},
        {"letters and spaces are taken", "", {ch('A'), ch(' '), ch('1'), keys::Enter}, "A 1", 0},
        {"a finishing key first leaves the prefix", "115", {keys::Esc}, "115", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditRun run = edit(c.prefill, c.keys);
        EXPECT_EQ(run.text, c.text);
        EXPECT_EQ(run.beeps, c.beeps);
        // The field as it was left: the text over the dots, all in colour 7.
        std::string shown = c.text;
        for (char& k : shown) k = k == '\xE0' ? '\x1A' : k;  // put_text's arrow glyph
        // Pads the expected text with the dots of the unused cells: "2" becomes "2.....", and a
        // text of six characters stays as it is.
        shown.resize(6, '.');
        EXPECT_EQ(field_cells(run.after), shown);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(run.after.at(kTextRow, kTextColumn + i).attribute, attribute_of(7)) << i;
        }
    }
}

// The 4 replaces the prefill before the finishing key arrives, so "4" must remain for each key in
// the list, Esc included: leaving by Esc does not bring the old text back.
TEST(LineEditor, FinishingKeysReturnTheirScanCodes) {
    for (const sim::KeyStroke k :
         {keys::Esc, keys::Tab, keys::Enter, keys::F1, keys::KeypadEnter, keys::ShiftTab}) {
        const EditRun run = edit("115", {ch('4'), k});
        // A keystroke whose scan byte is E0h, as the keypad Enter can deliver, has to come back as
        // 1Ch, the main Enter key's scan code, so callers need to test for one value only.
        const uint8_t expected = k.scan == 0xE0 ? 0x1C : k.scan;
        EXPECT_EQ(run.scan, expected) << std::hex << int(k.scan);
        EXPECT_EQ(run.text, "4");
    }
}

TEST(LineEditor, PrefilledTextStandsOutUntilTheFirstKey) {
    const EditRun run = edit("115", {keys::End, keys::Enter});
    // An assertion that stops the test, because screens[0] and screens[1] are read below: one was
    // taken before End, the other before Enter.
    ASSERT_EQ(run.screens.size(), 2u);
    const Screen& opened = run.screens[0];
    EXPECT_EQ(field_cells(opened), "115...");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(opened.at(kTextRow, kTextColumn + i).attribute, attribute_of(17)) << i;
    }
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(opened.at(kTextRow, kTextColumn + i).attribute, attribute_of(7)) << i;
    }
    EXPECT_EQ(opened.cursor_row, kTextRow);
    EXPECT_EQ(opened.cursor_column, 41);  // behind the third digit
    // After End the prefix is the plain field colour.
    EXPECT_EQ(run.screens[1].at(kTextRow, kTextColumn).attribute, attribute_of(7));
}

// The cursor column is 38 plus the position, held at 43, so column 43 stands for both position 5
// and position 6. The text goes from 12345 to 192345 with the inserted 9, and the 8 typed at
// position 6 then makes it 192348.
TEST(LineEditor, CursorFollowsThePositionAndStaysOnTheLastCellWhenFull) {
    const EditRun run =
        edit("12345", {keys::Home, keys::Right, ch('9'), keys::End, ch('8'), keys::Enter});
    std::vector<int> columns;
    for (const Screen& s : run.screens) columns.push_back(s.cursor_column);
    // 5 characters: cursor 43; Home 38; Right 39; insert 9 makes six, cursor
    // 40; End is behind six, shown on 43; the 8 overwrites the sixth.
    EXPECT_EQ(columns, (std::vector<int>{43, 38, 39, 40, 43, 43}));
    EXPECT_EQ(run.text, "192348");
}

// The same keystroke on the enhanced keyboard puts the character E0h into the text, as the table
// above expects. Here it must act like a function key: one beep and no change.
TEST(LineEditor, InsertOnTheStandardKeyboardIsAKeyWithoutCharacter) {
    const EditRun run = edit("115", {keys::End, kInsert, keys::Enter}, sim::KeyboardKind::Standard);
    EXPECT_EQ(run.text, "115");
    EXPECT_EQ(run.beeps, 1u);
}

}  // namespace
