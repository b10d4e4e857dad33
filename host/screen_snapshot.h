// The text screen as a person sees it: the 80 x 25 cells of the active
// display page, the cursor and the video mode, read from the simulated PC's
// memory (video memory and the BIOS data area) without touching the machine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kScreenCells = kScreenRows * kScreenColumns;

struct ScreenSnapshot {
    std::array<uint8_t, kScreenCells> characters{};
    std::array<uint8_t, kScreenCells> attributes{};
    int cursor_row = 0;  // the BIOS cursor of the active page
    int cursor_column = 0;
    bool cursor_visible = true;  // the cursor shape is not switched off
    uint8_t video_mode = 3;

    uint8_t character_at(int row, int column) const {
        return characters[static_cast<size_t>(row) * kScreenColumns + static_cast<size_t>(column)];
    }
    uint8_t attribute_at(int row, int column) const {
        return attributes[static_cast<size_t>(row) * kScreenColumns + static_cast<size_t>(column)];
    }
    bool same_picture(const ScreenSnapshot& other) const {
        return characters == other.characters && attributes == other.attributes &&
               cursor_row == other.cursor_row && cursor_column == other.cursor_column &&
               cursor_visible == other.cursor_visible && video_mode == other.video_mode;
    }
};

// `memory` is the machine's 1 MB real-mode address space.
ScreenSnapshot capture_screen(const uint8_t* memory);

// True for video mode 7, whose attributes are the monochrome adapter's
// (underline, intense, reverse) rather than colours.
inline bool is_monochrome_mode(uint8_t video_mode) {
    return video_mode == 7;
}

}  // namespace host
