// What the terminal sends becomes the PC key the enhanced keyboard BIOS
// stores for it: every key of the menu's and the line editor's tables,
// letters, digits and the function keys.
#include "host/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace host {
namespace {

uint16_t stored(TerminalInput input) {
    const MappedKey mapped = map_terminal_key(input);
    EXPECT_TRUE(mapped.action == TerminalKeyAction::Key ||
                mapped.action == TerminalKeyAction::Escape)
        << input.code;
    return static_cast<uint16_t>(mapped.key.scan << 8 | mapped.key.character);
}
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

TEST(TerminalKeys, ControlCEndsAndResizeRedraws) {
    EXPECT_EQ(map_terminal_key(character(0x03)).action, TerminalKeyAction::Interrupt);
    EXPECT_EQ(map_terminal_key(function(KEY_RESIZE)).action, TerminalKeyAction::Resize);
    EXPECT_EQ(map_terminal_key(character(0x1B)).action, TerminalKeyAction::Escape);
    EXPECT_EQ(map_terminal_key(function(KEY_MOUSE)).action, TerminalKeyAction::Ignore);
    EXPECT_EQ(map_terminal_key(character(0x20AC)).action, TerminalKeyAction::Ignore);  // euro
}

TEST(TerminalKeys, EscFollowedAtOnceIsAlt) {
    const MappedKey alt_x = map_alt_key(character('x'));
    ASSERT_EQ(alt_x.action, TerminalKeyAction::Key);
    EXPECT_EQ(alt_x.key.scan, 0x2D);
    EXPECT_EQ(alt_x.key.character, 0x00);
    EXPECT_EQ(map_alt_key(character('[')).action, TerminalKeyAction::Ignore);
    EXPECT_EQ(map_alt_key(function(KEY_UP)).action, TerminalKeyAction::Ignore);
}

}  // namespace
}  // namespace host
