// The message box, its texts and the OK mark.
#include <cstring>

#include "console/templates.h"
#include "console_fixture.h"

namespace console_test {
namespace {

// Shows message boxes over a patterned screen and checks the text, frame, OK mark, cursor and
// shadow. A MessageCase pairs a kind and a text column with the text that should appear on row 13.
// The fixture copies the pattern before the box is drawn, and before() reads that copy to tell
// which cells were shadowed or left alone. The box covers rows 12 to 15 and columns 4 to 75; in
// colour its shadow adds row 16 and columns 76 and 77.
struct MessageCase {
    uint8_t kind;
    uint8_t column;
    const char* text;
};

const char kNoParallelPorts[] = "No parallel ports have been detected on this PC";

class MessageBoxTest : public ConsoleTest, public ::testing::WithParamInterface<MessageCase> {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        fill_with_pattern();
        pattern_ = screen();
    }
    Cell before(uint8_t row, uint8_t column) {
        const size_t at = (row * 80 + column) * 2;
        return Cell{pattern_[at], pattern_[at + 1]};
    }
    std::vector<uint8_t> pattern_;
};

TEST_P(MessageBoxTest, TextAtItsColumnInsideTheBox) {
    const MessageCase& c = GetParam();
    show_message(c.column, c.kind);
    // A text of 47 characters at column 17 has its last one in column 17 + 47 - 1 = 63, and column
    // 64 must be blank.
    const uint8_t length = static_cast<uint8_t>(std::strlen(c.text));
    EXPECT_EQ(characters(13, c.column, length), c.text);
    EXPECT_EQ(cell(13, c.column).attribute, 0x5F);
    EXPECT_EQ(cell(13, static_cast<uint8_t>(c.column + length - 1)).attribute, 0x5F);
    // The text stays inside the box (columns 7 to 72).
    EXPECT_GE(c.column, 7);
    EXPECT_LE(c.column + length - 1, 72);
    EXPECT_EQ(cell(13, static_cast<uint8_t>(c.column + length)).character, ' ');
    EXPECT_EQ(cell(13, 73).character, 0xBA);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageBoxTest,
    ::testing::Values(
        MessageCase{NoAdaptor, 17, "No Tarvik Network Adaptor is connected to this PC"},
        MessageCase{NoParallelPorts, 17, kNoParallelPorts},
        MessageCase{NoNetwork, 21, "This PC is not connected to any network"},
        MessageCase{EepromCorrupted, 23, "The EEPROM data has been corrupted."},
        MessageCase{InvalidSerial, 17, "Invalid serial number. The number is six digits"},
        // Any other kind shows kind 1's text.
        MessageCase{4, 17, kNoParallelPorts}, MessageCase{6, 17, kNoParallelPorts},
        MessageCase{0xFF, 17, kNoParallelPorts}));

// Uses the parameterised fixture without a parameter: TEST_F runs it once, and calling GetParam()
// here would fail.
TEST_F(MessageBoxTest, FrameExclamationMarkOkMarkAndCursor) {
    show_message(17, NoAdaptor);
    const struct {
        uint8_t row;
        uint8_t column;
        uint8_t character;
    } cells[] = {
        {12, 4, ' '},   {12, 6, 0xC9}, {12, 40, 0xCD}, {12, 73, 0xBB},
        {12, 75, ' '},  {13, 6, 0xBA}, {13, 8, 0xDB},  {14, 8, 0xDC},
        {14, 73, 0xBA}, {15, 6, 0xC8}, {15, 40, 0xCD}, {15, 73, 0xBC},
    };
    for (const auto& c : cells) {
        EXPECT_EQ(cell(c.row, c.column).character, c.character)
            << int{c.row} << "," << int{c.column};
        EXPECT_EQ(cell(c.row, c.column).attribute, 0x5F) << int{c.row} << "," << int{c.column};
    }
    EXPECT_EQ(characters(14, 37, 6), "< OK >");
    // The mark has yellow text on the box's own background, 5Eh against 5Fh; both its ends are
    // checked.
    EXPECT_EQ(cell(14, 37).attribute, 0x5E);
    EXPECT_EQ(cell(14, 42).attribute, 0x5E);
    EXPECT_EQ(get_cursor(), 0x0E27);  // row 14, column 39: on the "O"
    EXPECT_EQ(bios_cursor(0), 0x0E27);
}

TEST_F(MessageBoxTest, ShadowRightOfAndBelowTheBoxOnlyInColour) {
    show_message(21, NoNetwork);
    EXPECT_EQ(cell(12, 76).attribute, before(12, 76).attribute);
    // The shadow lies one row down and two columns right of the box, so row 12 has none beside it.
    // Only the attribute changes; the character underneath stays.
    for (uint8_t row = 13; row <= 15; ++row) {
        for (uint8_t column = 76; column <= 77; ++column) {
            EXPECT_EQ(cell(row, column).attribute, kShadowAttribute);
            EXPECT_EQ(cell(row, column).character, before(row, column).character);
        }
    }
    // The bottom shadow starts at column 6, two to the right of the box's left edge, and runs
    // through the corner to column 77.
    for (uint8_t column = 6; column <= 77; ++column) {
        EXPECT_EQ(cell(16, column).attribute, kShadowAttribute) << int{column};
    }
    EXPECT_EQ(cell(16, 5).attribute, before(16, 5).attribute);
    EXPECT_EQ(cell(16, 78).attribute, before(16, 78).attribute);
}

TEST_F(MessageBoxTest, NoShadowInBlackAndWhite) {
    black_and_white = 1;
    show_message(21, NoNetwork);
    // In this mode the box and the OK mark share 0Fh, so the mark no longer stands out by colour.
    EXPECT_EQ(cell(13, 8).attribute, 0x0F);
    EXPECT_EQ(cell(14, 40).attribute, 0x0F);  // the OK mark, colour 19
    for (uint8_t column = 0; column < 80; ++column) {
        EXPECT_EQ(cell(16, column).attribute, before(16, column).attribute) << int{column};
        EXPECT_EQ(cell(16, column).character, before(16, column).character) << int{column};
    }
    for (uint8_t row = 12; row <= 15; ++row) {
        EXPECT_EQ(cell(row, 76).attribute, before(row, 76).attribute) << int{row};
        EXPECT_EQ(cell(row, 77).attribute, before(row, 77).attribute) << int{row};
    }
}

}  // namespace
}  // namespace console_test
