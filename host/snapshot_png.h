// Snapshots as pictures: the screen drawn as a VGA draws text mode, 9 x 16
// pixel cells (720 x 400) from an 8 x 16 code page 437 font, the 16 text
// colours, blinking characters in their visible phase, and the cursor.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/psf_font.h"
#include "host/screen_snapshot.h"

namespace host {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width x height x 3, rows top to bottom

    std::array<uint8_t, 3> at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

// The 16 colours of the text attributes, numbered as the display adapter
// numbers them (1 = blue, 4 = red, 6 = brown), as 0xRRGGBB.
uint32_t text_colour_rgb(int colour);

RgbImage render_screen(const ScreenSnapshot& screen, const PsfFont& font);

bool write_png(const RgbImage& image, const std::string& path, std::string& error);

}  // namespace host
