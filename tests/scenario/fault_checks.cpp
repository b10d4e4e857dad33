/*
 * Reads verdicts and status texts from fixed places on captured screens, compares the menu before
 * and after a panel, and repeats the EEPROM record check on raw words. One table of box positions
 * serves both the reading of a status text and the comparison that skips it, so both agree on
 * which cells are status. The reading functions return plain values for the caller to judge; the
 * menu comparison reports test failures itself.
 */
#include "fault_checks.h"

#include <gtest/gtest.h>

namespace fault_injection {

const char kNoAdaptorMessage[] = "No Tarvik Network Adaptor is connected to this PC";
const char kCorruptedMessage[] = "The EEPROM data has been corrupted.";
const char kCorrected[] = "EEPROM has been corrected. Press any key to continue.";

namespace {

constexpr int kVerdictFirstRow = 8;
constexpr int kValueColumn = 42;
constexpr int kPanelInnerEnd = 73;  // the frame's right edge stands in column 73
constexpr int kItemBoxWidth = 22;
constexpr int kStatusRowInBox = 3;

struct Box {
    int row;
    int column;
};
// In item order, so item 4 is the box at row 11, column 50: its status stands on row 14, columns
// 51 to 70.
const Box kItemBoxes[] = {{5, 8}, {5, 50}, {11, 8}, {11, 50}, {17, 8}, {17, 50}};

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    return text;
}

bool in_status_row(int row, int column, int item) {
    const Box& box = kItemBoxes[item - 1];
    return row == box.row + kStatusRowInBox && column > box.column &&
           column < box.column + kItemBoxWidth - 1;
}

}  // namespace

Verdicts panel_verdicts(const Screen& panel) {
    Verdicts verdicts;
    for (int i = 0; i < 7; ++i) {
        verdicts[i] =
            trimmed(panel.text(kVerdictFirstRow + i, kValueColumn, kPanelInnerEnd - kValueColumn));
    }
    return verdicts;
}

bool claims_pass(const std::string& verdict) {
    return verdict.rfind("Pass", 0) == 0 || verdict == "Bidirectional";
}

bool shows(const Screen& screen, const std::string& text) {
    for (int row = 0; row < 25; ++row) {
        if (screen.text(row).find(text) != std::string::npos) return true;
    }
    return false;
}

std::string item_status(const Screen& screen, int item) {
    const Box& box = kItemBoxes[item - 1];
    return trimmed(screen.text(box.row + kStatusRowInBox, box.column + 1, kItemBoxWidth - 2));
}

void expect_menu_put_back(const Screen& before, const Screen& after) {
    int differing = 0;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            if (in_status_row(row, column, 2) || in_status_row(row, column, 4)) continue;
            // The counter rises for each differing cell, but just the first five get a message of
            // their own.
            if (!(before.at(row, column) == after.at(row, column)) && differing++ < 5) {
                ADD_FAILURE() << "cell (" << row << ", " << column << ") not put back: '"
                              << after.at(row, column).character << "' instead of '"
                              << before.at(row, column).character << "'";
            }
        }
    }
    EXPECT_EQ(differing, 0) << "cells not put back";
    EXPECT_EQ(after.cursor_row, before.cursor_row);
    EXPECT_EQ(after.cursor_column, before.cursor_column);
}

bool record_passes_check(const sim::EepromWords& words) {
    uint16_t sum = 0;
    // The sum wraps at 16 bits: FFFFh + 0002h gives 0001h.
    for (size_t i = 0; i < 63; ++i) sum = static_cast<uint16_t>(sum + words[i]);
    bool all_zero = true;
    for (uint16_t word : words) all_zero = all_zero && word == 0;
    // Byte 0 is the high half of word 0. A record of zeros matches its own sum of 0, so it has to
    // be refused separately.
    return (words[0] >> 8) == 0 && !all_zero && words[63] == sum;
}

}  // namespace fault_injection
