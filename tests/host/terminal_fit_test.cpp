// Which row a 24-row terminal leaves out of the PC's 25: never one that
// carries text or the cursor, and the least telling of the spare ones.
#include "host/terminal_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

constexpr uint8_t kShade = 0xB1;
constexpr uint8_t kBackdrop = 0x1B;
constexpr uint8_t kBoxAttribute = 0x4F;

// A menu-like screen: header box on rows 0-3, backdrop elsewhere, a box of
// text on rows 5-9, the key-help text on row 24; `backdrop_rows` says which
// of the other rows are backdrop (the rest carry text).
struct ScreenBuilder {
    ScreenSnapshot screen{};

    ScreenBuilder() {
        for (int row = 0; row < kScreenRows; ++row) fill(row, kShade, kBackdrop);
        cursor_off();
    }
    ScreenBuilder& fill(int row, uint8_t character, uint8_t attribute) {
        for (int column = 0; column < kScreenColumns; ++column)
            set(row, column, character, attribute);
        return *this;
    }
    ScreenBuilder& text(int row, const std::string& words) {
        for (size_t i = 0; i < words.size(); ++i) {
            set(row, 4 + static_cast<int>(i), static_cast<uint8_t>(words[i]), kBoxAttribute);
        }
        return *this;
    }
    // A frame row: corners and a line across, in the box's colour.
    ScreenBuilder& frame(int row) {
        set(row, 8, 0xDA, kBoxAttribute);
        for (int column = 9; column < 30; ++column) set(row, column, 0xC4, kBoxAttribute);
        set(row, 30, 0xBF, kBoxAttribute);
        return *this;
    }
    ScreenBuilder& cursor_at(int row) {
        screen.cursor_visible = true;
        screen.cursor_row = row;
        screen.cursor_column = 10;
        return *this;
    }
    ScreenBuilder& cursor_off() {
        screen.cursor_visible = false;
        return *this;
    }
    void set(int row, int column, uint8_t character, uint8_t attribute) {
        const size_t cell = static_cast<size_t>(row) * kScreenColumns + static_cast<size_t>(column);
        screen.characters[cell] = character;
        screen.attributes[cell] = attribute;
    }
};

// Every row carries text except those named.
ScreenBuilder text_everywhere_but(std::initializer_list<int> spare_rows) {
    ScreenBuilder builder;
    for (int row = 0; row < kScreenRows; ++row) {
        bool spare = false;
        for (int s : spare_rows) spare = spare || s == row;
        if (!spare) builder.text(row, "row " + std::to_string(row));
    }
    return builder;
}

TEST(TerminalFit, TheLowestBackdropRowLikeItsNeighbourGoesFirst) {
    ScreenBuilder menu = text_everywhere_but({4, 10, 22, 23});
    menu.frame(3);
    // Rows 22 and 23 are the same backdrop; 4 and 10 stand alone.
    EXPECT_EQ(row_to_leave_out(menu.screen), 23);
}

TEST(TerminalFit, ABackdropRowBeforeAFrameRowAndAFrameRowBeforeText) {
    ScreenBuilder backdrop = text_everywhere_but({3, 12});
    backdrop.frame(3);
    EXPECT_EQ(row_to_leave_out(backdrop.screen), 12);

    ScreenBuilder framed = text_everywhere_but({7});
    framed.frame(7);
    EXPECT_EQ(row_to_leave_out(framed.screen), 7);
}

TEST(TerminalFit, NeverTheCursorsRowNorRowZero) {
    ScreenBuilder editing = text_everywhere_but({0, 15, 16});
    editing.cursor_at(16);
    EXPECT_EQ(row_to_leave_out(editing.screen), 15);
    // A spare row 0 is passed over: the seam is marked on the row above it.
    EXPECT_EQ(row_to_leave_out(text_everywhere_but({0}).screen), kScreenRows - 1);
}

TEST(TerminalFit, WithTextOnEveryRowTheBottomRowGoesUnlessTheCursorIsThere) {
    EXPECT_EQ(row_to_leave_out(text_everywhere_but({}).screen), 24);
    ScreenBuilder at_bottom = text_everywhere_but({});
    at_bottom.cursor_at(24);
    EXPECT_EQ(row_to_leave_out(at_bottom.screen), 23);
    // A hidden cursor on a spare row does not keep it.
    ScreenBuilder hidden = text_everywhere_but({9});
    hidden.screen.cursor_row = 9;
    EXPECT_EQ(row_to_leave_out(hidden.screen), 9);
}

}  // namespace
}  // namespace host
