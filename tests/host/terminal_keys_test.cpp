// What the terminal sends becomes the PC key the enhanced keyboard BIOS
// stores for it: every key of the menu's and the line editor's tables,
// letters, digits and the function keys.
#include "host/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>

namespace host {
namespace {

// Packs the scan code into the high byte and the character into the low byte, as INT 16h returns a
// key in AX: scan 48h with character E0h gives 0x48E0. A bare Esc has the action Escape but still
// carries its key, so both actions pass here. The check must be an EXPECT, since gtest's ASSERT
// macros need a void function; on failure the packed value is still returned and compared by the
// caller.
uint16_t stored(TerminalInput input) {
    const MappedKey mapped = map_terminal_key(input);
    EXPECT_TRUE(mapped.action == TerminalKeyAction::Key ||
                mapped.action == TerminalKeyAction::Escape)
        << input.code;
    return static_cast<uint16_t>(mapped.key.scan << 8 | mapped.key.character);
}
// The flag separates curses key codes from characters, whose numbers overlap: 259 is KEY_UP with
// the flag set, but the letter U+0103 without it.
TerminalInput function(int code) {
    return {true, code};
}
TerminalInput character(int code) {
    return {false, code};
}

TEST(TerminalKeys, TheKeysOfTheMenuAndTheLineEditor) {
    struct Case {
        TerminalInput input;
        uint16_t stored;
        const char* key;
    };
    // The low byte tells twin keys apart: the separate cursor keys store E0h (Home is 0x47E0), the
    // keypad key with Num Lock off stores 00h (0x4700). Curses numbers shifted function keys in
    // steps of twelve, so F1 is 1 plain, 13 with Shift, 25 with Ctrl and 49 with Alt. Characters
    // arrive as Unicode and are stored in code page 437, which is why E9h becomes 82h, here with
    // scan code 0.
    const Case cases[] = {
        {function(KEY_UP), 0x48E0, "Up"},
        {function(KEY_DOWN), 0x50E0, "Down"},
        {function(KEY_LEFT), 0x4BE0, "Left"},
        {function(KEY_RIGHT), 0x4DE0, "Right"},
        {function(KEY_HOME), 0x47E0, "Home"},
        {function(KEY_END), 0x4FE0, "End"},
        {function(KEY_PPAGE), 0x49E0, "PgUp"},
        {function(KEY_NPAGE), 0x51E0, "PgDn"},
        {function(KEY_IC), 0x52E0, "Insert"},
        {function(KEY_DC), 0x53E0, "Delete"},
        {function(KEY_BTAB), 0x0F00, "Shift-Tab"},
        {function(KEY_BACKSPACE), 0x0E08, "Backspace"},
        {function(KEY_ENTER), 0xE00D, "keypad Enter"},
        {function(KEY_F(1)), 0x3B00, "F1"},
        {function(KEY_F(10)), 0x4400, "F10"},
        {function(KEY_F(11)), 0x8500, "F11"},
        {function(KEY_F(12)), 0x8600, "F12"},
        {function(KEY_F(13)), 0x5400, "Shift-F1"},
        {function(KEY_F(25)), 0x5E00, "Ctrl-F1"},
        {function(KEY_F(49)), 0x6800, "Alt-F1"},
        {function(KEY_A1), 0x4700, "keypad Home, Num Lock off"},
        {character(0x0D), 0x1C0D, "Enter"},
        {character(0x0A), 0x1C0D, "Enter as line feed"},
        {character(0x09), 0x0F09, "Tab"},
        {character(0x7F), 0x0E08, "Backspace as DEL"},
        {character(0x08), 0x0E08, "Backspace as BS"},
        {character(0x1B), 0x011B, "Esc"},
        {character(' '), 0x3920, "Space"},
        {character('a'), 0x1E61, "a"},
        {character('Q'), 0x1051, "Q"},
        {character('0'), 0x0B30, "0"},
        {character('5'), 0x0635, "5"},
        {character('.'), 0x342E, "."},
        {character(0x01), 0x1E01, "Ctrl-A"},
        {character(0x00), 0x0300, "Ctrl-Space"},
        {character(0x1D), 0x1B1D, "Ctrl-]"},
        {character(0xE9), 0x0082, "e acute, code page 437 82h"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stored(c.input), c.stored) << c.key;
    }
}

TEST(TerminalKeys, ControlCEndsJobControlKeysKeepTheirMeaningAndResizeRedraws) {
    EXPECT_EQ(map_terminal_key(character(0x03)).action, TerminalKeyAction::Interrupt);
    EXPECT_EQ(map_terminal_key(character(0x1C)).action, TerminalKeyAction::Quit);     // Ctrl-\.
    EXPECT_EQ(map_terminal_key(character(0x1A)).action, TerminalKeyAction::Suspend);  // Ctrl-Z
    EXPECT_EQ(map_terminal_key(function(KEY_RESIZE)).action, TerminalKeyAction::Resize);
    // Esc has an action apart from Key because it may open a longer sequence; the caller has to
    // read on, with read_after_escape, before it knows which key was meant.
    EXPECT_EQ(map_terminal_key(character(0x1B)).action, TerminalKeyAction::Escape);
    EXPECT_EQ(map_terminal_key(function(KEY_MOUSE)).action, TerminalKeyAction::Mouse);
    // Code page 437 has no euro sign, so there is nothing to store, unlike the e acute in the
    // table above.
    EXPECT_EQ(map_terminal_key(character(0x20AC)).action, TerminalKeyAction::Ignore);  // euro
}

TEST(TerminalKeys, EscFollowedAtOnceIsAlt) {
    // Alt keeps the scan code of the letter and clears the character: x is scan 2Dh, so Alt-x is
    // stored as 0x2D00.
    const MappedKey alt_x = map_alt_key(character('x'));
    ASSERT_EQ(alt_x.action, TerminalKeyAction::Key);
    EXPECT_EQ(alt_x.key.scan, 0x2D);
    EXPECT_EQ(alt_x.key.character, 0x00);
    // Esc [ is also how a control sequence begins, and it yields no Alt key.
    EXPECT_EQ(map_alt_key(character('[')).action, TerminalKeyAction::Ignore);
    EXPECT_EQ(map_alt_key(function(KEY_UP)).action, TerminalKeyAction::Ignore);
}

// The code the view binds to `sequence` in `bindings`, or 0.
int code_of(const std::vector<KeyBinding>& bindings, const std::string& sequence) {
    for (const KeyBinding& binding : bindings) {
        if (binding.sequence == sequence) return binding.code;
    }
    // Zero means that nothing is bound; callers assert against it first, so that a missing binding
    // is reported as such and not as a wrong key.
    return 0;
}
// Looks up by terminfo capability name instead of by the bytes sent; the first match wins.
int code_of_name(const std::vector<KeyBinding>& bindings, const std::string& capability) {
    for (const KeyBinding& binding : bindings) {
        if (binding.capability == capability) return binding.code;
    }
    return 0;
}

TEST(TerminalKeys, TheKeypadInApplicationModeIsThePcKeypadWithNumLockOn) {
    struct Case {
        const char* sequence;
        uint16_t stored;
    };
    // Esc O M is keypad Enter; Esc O p-y the digits on the keypad keys'
    // scan codes, so that 8 2 4 6 move the menu as on a PC.
    const Case cases[] = {
        {"\033OM", 0xE00D}, {"\033Op", 0x5230}, {"\033Oq", 0x4F31}, {"\033Or", 0x5032},
        {"\033Os", 0x5133}, {"\033Ot", 0x4B34}, {"\033Ou", 0x4C35}, {"\033Ov", 0x4D36},
        {"\033Ow", 0x4737}, {"\033Ox", 0x4838}, {"\033Oy", 0x4939}, {"\033On", 0x532E},
        {"\033Oj", 0x372A}, {"\033Ok", 0x4E2B}, {"\033Om", 0x4A2D}, {"\033Oo", 0xE02F},
    };
    for (const Case& c : cases) {
        // The sequence is first turned into its bound code and that code is then mapped, so a
        // fault in either table shows. Esc O x, for instance, must end as scan 48h with the
        // character 8, 0x4838.
        const int code = code_of(keypad_bindings(), c.sequence);
        // Adding 1 skips the Esc byte, which would otherwise go raw into the failure message.
        ASSERT_NE(code, 0) << c.sequence + 1;
        EXPECT_EQ(stored(function(code)), c.stored) << c.sequence + 1;
    }
    // The table above has sixteen of these; Esc O l is bound too but is only counted here.
    EXPECT_EQ(keypad_bindings().size(), 17u);  // Enter and j to y
}

TEST(TerminalKeys, CursorKeysWithModifiersByNameAndXtermSequence) {
    struct Case {
        const char* capability;
        const char* sequence;
        uint16_t stored;
    };
    // In xterm's sequences the modifier number is 1 plus Shift 1, Alt 2 and Ctrl 4, so 5 is Ctrl,
    // 6 is Ctrl-Shift and 4 is Alt-Shift. The digit ending the capability name is the same number,
    // and a name without one, such as kUP, means Shift. Shift drops out of the stored key: 6 gives
    // the same key as 5, and 4 the same as 3.
    const Case cases[] = {
        {"kUP", "\033[1;2A", 0x48E0},    // Shift-Up is Up
        {"kLFT3", "\033[1;3D", 0x9B00},  // Alt-Left
        {"kRIT5", "\033[1;5C", 0x74E0},  // Ctrl-Right
        {"kHOM6", "\033[1;6H", 0x77E0},  // Ctrl-Shift-Home as Ctrl-Home
        {"kDC5", "\033[3;5~", 0x93E0},   // Ctrl-Delete
        {"kNXT3", "\033[6;3~", 0xA100},  // Alt-PgDn
        {"kEND4", "\033[1;4F", 0x9F00},  // Alt-Shift-End as Alt-End
    };
    for (const Case& c : cases) {
        const int code = code_of_name(modified_cursor_bindings(), c.capability);
        ASSERT_NE(code, 0) << c.capability;
        // Name and byte sequence must lead to one code, so the key is the same whichever of the
        // two the terminal entry helps to match.
        EXPECT_EQ(code_of(modified_cursor_bindings(), c.sequence), code) << c.capability;
        EXPECT_EQ(stored(function(code)), c.stored) << c.capability;
    }
}

TEST(TerminalKeys, TheViewsOwnCodesAreDistinctAndClearOfNcurses) {
    // One set serves both lists, so a code used once in each is caught as well as a repeat within
    // one.
    std::set<int> codes;
    for (const auto* list : {&keypad_bindings(), &modified_cursor_bindings()}) {
        for (const KeyBinding& binding : *list) {
            // Keypad Enter reuses the curses code instead of one of the view's own, so the range
            // check does not apply to it.
            if (binding.code == KEY_ENTER) continue;
            EXPECT_GE(binding.code, kFirstOwnKeyCode) << binding.capability;
            EXPECT_TRUE(codes.insert(binding.code).second) << binding.capability;
        }
    }
    // The common sequences go to the standard codes, which the table above maps.
    for (const KeyBinding& binding : common_sequence_bindings()) {
        EXPECT_LT(binding.code, KEY_MAX);
        EXPECT_EQ(map_terminal_key(function(binding.code)).action, TerminalKeyAction::Key)
            << binding.sequence.substr(1);
    }
}

// Input as the terminal gives it after an Esc ncurses matched to no key.
struct FollowingInput {
    std::deque<TerminalInput> inputs;
    // The wait flag is ignored because the queue never blocks: an empty queue answers at once with
    // no input, as a terminal does when nothing more comes.
    std::optional<TerminalInput> operator()(bool /*wait*/) {
        if (inputs.empty()) return std::nullopt;
        // Copied before the pop, which destroys the element that front() refers to.
        const TerminalInput next = inputs.front();
        inputs.pop_front();
        return next;
    }
};

FollowingInput characters_of(const std::string& text) {
    FollowingInput input;
    // Plain char may be signed; without the cast the byte \377 would become -1 instead of 255.
    for (char c : text) input.inputs.push_back(character(static_cast<unsigned char>(c)));
    return input;
}

TEST(TerminalKeys, WhatFollowsAnEscIsTakenWhole) {
    struct Case {
        const char* following;  // what came after the Esc
        TerminalKeyAction action;
        // Compared only when the action is Key; the zeros in the other rows are placeholders.
        uint16_t stored;     // when a key
        size_t left_unread;  // of `following`
        bool has_left_over;
    };
    // A control sequence ends at its final byte, so in "[99~a" the reading stops after ~ and the a
    // stays for the next key. An X10 mouse report is the exception: after M come three more bytes,
    // here a space and two exclamation marks. In the last row the second Esc has been read but
    // belongs to no sequence, so it is handed back as left over, while x is still in the queue.
    const Case cases[] = {
        {"", TerminalKeyAction::Key, 0x011B, 0, false},           // Esc alone
        {"x", TerminalKeyAction::Key, 0x2D00, 0, false},          // Alt-x
        {"O", TerminalKeyAction::Key, 0x1800, 0, false},          // Alt-O
        {"[99~", TerminalKeyAction::Ignore, 0, 0, false},         // unknown CSI
        {"[99~a", TerminalKeyAction::Ignore, 0, 1, false},        // ... then a key
        {"[1;9Q", TerminalKeyAction::Ignore, 0, 0, false},        // unknown modifier
        {"[[A", TerminalKeyAction::Ignore, 0, 0, false},          // Linux console F1
        {"[M", TerminalKeyAction::Ignore, 0, 0, false},           // final byte at once
        {"[M !!a", TerminalKeyAction::Ignore, 0, 1, false},       // X10 mouse report
        {"[<0;10;10Ma", TerminalKeyAction::Ignore, 0, 1, false},  // SGR mouse report
        {"[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1Aa", TerminalKeyAction::Ignore, 0, 1, false},
        {"Oz", TerminalKeyAction::Ignore, 0, 0, false},      // unknown SS3
        {"O1;5z", TerminalKeyAction::Ignore, 0, 0, false},   // SS3 with parameters
        {"[", TerminalKeyAction::Ignore, 0, 0, false},       // Alt-[: nothing
        {",", TerminalKeyAction::Ignore, 0, 0, false},       // Alt-, : no PC key
        {"\033x", TerminalKeyAction::Key, 0x011B, 1, true},  // Esc, then Esc x
    };
    for (const Case& c : cases) {
        FollowingInput input = characters_of(c.following);
        // std::ref makes the reader draw from this very queue, so its size afterwards shows how
        // much was consumed.
        const EscapeResult result = read_after_escape(std::ref(input));
        EXPECT_EQ(result.key.action, c.action) << c.following;
        if (c.action == TerminalKeyAction::Key) {
            EXPECT_EQ(result.key.key.scan << 8 | result.key.key.character, c.stored) << c.following;
        }
        EXPECT_EQ(input.inputs.size(), c.left_unread) << c.following;
        EXPECT_EQ(result.left_over.has_value(), c.has_left_over) << c.following;
    }
}

TEST(TerminalKeys, EscBeforeAKeyNcursesKnewIsEscAndThatKey) {
    FollowingInput input;
    // A code that curses has already matched cannot be part of an escape sequence, so Esc stands
    // alone and the key comes back in left_over for the caller to handle next.
    input.inputs.push_back(function(KEY_UP));
    const EscapeResult result = read_after_escape(std::ref(input));
    EXPECT_EQ(result.key.key.scan << 8 | result.key.key.character, 0x011B);
    // Must stop the test when empty, as the next lines dereference it.
    ASSERT_TRUE(result.left_over);
    EXPECT_TRUE(result.left_over->function_key);
    EXPECT_EQ(result.left_over->code, KEY_UP);
}

TEST(TerminalKeys, TheRestOfAMouseReportIsDropped) {
    struct Case {
        const char* following;  // what came after the prefix ncurses matched
        // Chooses how the end is found: an SGR report runs to its M or m, while the older form is
        // a fixed three bytes of any value. So " !!a" loses button 0 and position 1, 1 and leaves
        // the a.
        bool sgr;
        size_t left_unread;
    };
    const Case cases[] = {
        {"0;10;10Ma", true, 1},  // press
        {"0;10;10ma", true, 1},  // release
        {"0;1", true, 0},        // cut off
        {"0;1\033x", true, 1},   // ... by a control character, taken with it
        {" !!a", false, 1},      // button and position, 20h plus their values
        {"\377\377\377a", false, 1},
    };
    for (const Case& c : cases) {
        FollowingInput input = characters_of(c.following);
        drop_mouse_report(std::ref(input), c.sgr);
        EXPECT_EQ(input.inputs.size(), c.left_unread) << c.following;
    }
}

TEST(TerminalKeys, AnEndlessSequenceIsLetGo) {
    // Digits are parameter bytes and none of them ends a sequence, so only a length limit can stop
    // the reading. The checks ask that some of the 2001 characters remain, without fixing the
    // limit itself.
    FollowingInput input = characters_of("[" + std::string(2000, '1'));
    const EscapeResult result = read_after_escape(std::ref(input));
    EXPECT_EQ(result.key.action, TerminalKeyAction::Ignore);
    EXPECT_FALSE(input.inputs.empty());  // not read past the longest sequence
}

}  // namespace
}  // namespace host
