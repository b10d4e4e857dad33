// The keyboard tables the key scripts and the terminal share.
#include "host/pc_keys.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// The word INT 16h returns in AX: scan code in the high byte, character in the low one. Ctrl+A,
// scan 1Eh and character 01h, gives 1E01h.
uint16_t word_of(sim::KeyStroke key) {
    return static_cast<uint16_t>(key.scan << 8 | key.character);
}

TEST(PcKeys, EveryLetterAndDigitHasItsScanCode) {
    // Rows of the US keyboard, by scan code.
    const char* rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    // Scan codes run on without gaps within a row, so the first one is enough: 'e' is at index 2
    // of the second row, 10h + 2 = 12h.
    const uint8_t first_scan[] = {0x02, 0x10, 0x1E, 0x2C};
    for (int row = 0; row < 4; ++row) {
        for (int i = 0; rows[row][i] != '\0'; ++i) {
            const char c = rows[row][i];
            const auto key = key_for_character(c);
            ASSERT_TRUE(key) << c;
            EXPECT_EQ(key->scan, first_scan[row] + i) << c;
            EXPECT_EQ(key->character, static_cast<uint8_t>(c));
            // Row 0 holds the digits, which have no capitals.
            if (row > 0) {
                const auto upper = key_for_character(static_cast<char>(c - 'a' + 'A'));
                EXPECT_EQ(upper->scan, key->scan) << c;
            }
        }
    }
    EXPECT_FALSE(key_for_character('\t'));
    EXPECT_FALSE(key_for_character('\x7F'));
}

TEST(PcKeys, ShiftedFunctionKeysAndControlLetters) {
    EXPECT_EQ(word_of(function_key(1, KeyShift::Shift)), 0x5400);
    // F1 to F10 are consecutive for each shift state: Ctrl+F1 is 5Eh, so Ctrl+F10 is 5Eh + 9 =
    // 67h. F11 and F12 lie outside these runs.
    EXPECT_EQ(word_of(function_key(10, KeyShift::Ctrl)), 0x6700);
    EXPECT_EQ(word_of(function_key(2, KeyShift::Alt)), 0x6900);
    EXPECT_EQ(word_of(function_key(11, KeyShift::Shift)), 0x8700);
    EXPECT_EQ(word_of(function_key(12, KeyShift::Alt)), 0x8C00);
    EXPECT_EQ(word_of(*ctrl_key('a')), 0x1E01);
    EXPECT_EQ(word_of(*ctrl_key('Z')), 0x2C1A);
    EXPECT_EQ(word_of(*alt_key('x')), 0x2D00);
    EXPECT_EQ(word_of(*alt_key('1')), 0x7800);
    // Alt digits follow the key row, where 0 comes last: 78h + 9 = 81h.
    EXPECT_EQ(word_of(*alt_key('0')), 0x8100);
    EXPECT_FALSE(ctrl_key('1'));
}

}  // namespace
}  // namespace host
