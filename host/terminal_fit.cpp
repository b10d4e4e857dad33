/*
 * Picks the row a shorter terminal can best do without by ranking the rows from 3 (plain backdrop
 * beside its like) down to 0 (text). The ranking compares characters and attributes cell by cell,
 * except that the frame test looks at characters alone. If no row ranks above 0, a fixed choice
 * near the bottom is used.
 */
#include "host/terminal_fit.h"

namespace host {
namespace {

// Characters that draw frames, shading and blocks (B0h-DFh), and the blank
// characters, as opposed to text.
bool is_frame_or_blank(uint8_t character) {
    return character == 0x00 || character == 0x20 || character == 0xFF ||
           (character >= 0xB0 && character <= 0xDF);
}

bool is_one_repeated_cell(const ScreenSnapshot& screen, int row) {
    for (int column = 1; column < kScreenColumns; ++column) {
        if (screen.character_at(row, column) != screen.character_at(row, 0) ||
            screen.attribute_at(row, column) != screen.attribute_at(row, 0))
            return false;
    }
    return true;
}

bool rows_equal(const ScreenSnapshot& screen, int a, int b) {
    for (int column = 0; column < kScreenColumns; ++column) {
        if (screen.character_at(a, column) != screen.character_at(b, column) ||
            screen.attribute_at(a, column) != screen.attribute_at(b, column))
            return false;
    }
    return true;
}

bool is_frame_only(const ScreenSnapshot& screen, int row) {
    for (int column = 0; column < kScreenColumns; ++column) {
        if (!is_frame_or_blank(screen.character_at(row, column))) return false;
    }
    return true;
}

// Higher is better to leave out; 0: the row carries text.
int spare_rank(const ScreenSnapshot& screen, int row) {
    // Needs row to be at least 1, because the row above is read unconditionally; only the row
    // below is bounds-checked. Any character counts when repeated, so a full row of one letter
    // also ranks 2 or 3.
    if (is_one_repeated_cell(screen, row)) {
        const bool like_neighbour = rows_equal(screen, row, row - 1) ||
                                    (row + 1 < kScreenRows && rows_equal(screen, row, row + 1));
        return like_neighbour ? 3 : 2;
    }
    return is_frame_only(screen, row) ? 1 : 0;
}

}  // namespace

int row_to_leave_out(const ScreenSnapshot& screen) {
    // -1 matches no row, so a hidden cursor protects nothing.
    const int cursor_row = screen.cursor_visible ? screen.cursor_row : -1;
    int best_row = -1;
    int best_rank = 0;
    for (int row = kScreenRows - 1; row >= 1; --row) {
        if (row == cursor_row) continue;
        const int rank = spare_rank(screen, row);
        // Strictly greater, so the lower row wins a tie: with rank 2 at row 24 and rank 3 at rows
        // 10 and 9, row 10 is chosen. Rank 0 never replaces the initial -1.
        if (rank > best_rank) {
            best_rank = rank;
            best_row = row;
        }
    }
    if (best_row >= 0) return best_row;
    return cursor_row == kScreenRows - 1 ? kScreenRows - 2 : kScreenRows - 1;
}

}  // namespace host
