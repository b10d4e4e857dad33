// The text screen of a simulated PC as a person sees it: the cells of the
// active page and the BIOS cursor.
#pragma once

#include <array>
#include <cstdint>

#include "sim/machine.h"

namespace fuzz {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

struct Screen {
    // Character and attribute of each cell, row by row.
    std::array<uint8_t, 2 * kScreenRows * kScreenColumns> cells{};
    uint8_t cursor_row = 0;
    uint8_t cursor_column = 0;

    uint8_t character(int row, int column) const {
        return cells[2 * (row * kScreenColumns + column)];
    }
    uint8_t attribute(int row, int column) const {
        return cells[2 * (row * kScreenColumns + column) + 1];
    }
    bool operator==(const Screen& other) const {
        return cells == other.cells && cursor_row == other.cursor_row &&
               cursor_column == other.cursor_column;
    }
    bool operator!=(const Screen& other) const { return !(*this == other); }
};

Screen read_screen(const sim::Machine& machine);

}  // namespace fuzz
