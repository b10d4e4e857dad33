// PC screen fonts (PSF version 1 and 2, optionally gzip-compressed), as the
// Linux console keeps them: a bitmap per character, one byte per row for
// fonts up to eight pixels wide.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// Debian's console-data package: code page 437 order, 8 x 16 cells.
constexpr const char* kConsoleFontPath = "/usr/share/consolefonts/default8x16.psf.gz";

struct PsfFont {
    int width = 8;
    int height = 16;
    int bytes_per_row = 1;
    int glyph_count = 0;
    std::vector<uint8_t> bitmaps;  // glyph_count x height x bytes_per_row

    // True when pixel (x, y) of glyph `index` is set (x = 0 is the left).
    bool pixel(int index, int x, int y) const {
        const size_t row = (static_cast<size_t>(index) * height + y) * bytes_per_row;
        return (bitmaps[row + static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
    }
};

// Parses a PSF font from its (uncompressed) bytes.
std::optional<PsfFont> parse_psf_font(const std::vector<uint8_t>& bytes, std::string& error);
// Reads a .psf or .psf.gz file.
std::optional<PsfFont> load_psf_font(const std::string& path, std::string& error);

}  // namespace host
