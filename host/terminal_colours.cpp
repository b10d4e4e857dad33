#include "host/terminal_colours.h"

#include "host/text_colours.h"

namespace host {
namespace {

constexpr uint8_t kBrightBit = 0x08;

// xterm's 256 colours: 16-231 a 6x6x6 cube with these levels per
// component, 232-255 a ramp of greys from 8 in steps of 10.
constexpr int kCubeFirst = 16;
constexpr int kCubeSide = 6;
constexpr int kCubeLevels[kCubeSide] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
constexpr int kGreyFirst = 232;
constexpr int kGreyStart = 8;
constexpr int kGreyStep = 10;
constexpr int kIndexedColours = 256;

// Direct-colour entries send numbers below 8 as the basic colour codes
// (SGR 30-37), which the theme paints: black goes as the nearest colour
// above them, the same to the eye.
constexpr uint32_t kFirstDirectOnlyColour = 8;
constexpr uint32_t kDirectBlack = 0x010101;

int red(uint32_t rgb) {
    return static_cast<int>((rgb >> 16) & 0xFF);
}
int green(uint32_t rgb) {
    return static_cast<int>((rgb >> 8) & 0xFF);
}
int blue(uint32_t rgb) {
    return static_cast<int>(rgb & 0xFF);
}

uint32_t indexed_rgb(int index) {
    if (index >= kGreyFirst) {
        const uint32_t level = static_cast<uint32_t>(kGreyStart + kGreyStep * (index - kGreyFirst));
        return level << 16 | level << 8 | level;
    }
    const int cube = index - kCubeFirst;
    const int r = kCubeLevels[cube / (kCubeSide * kCubeSide)];
    const int g = kCubeLevels[cube / kCubeSide % kCubeSide];
    const int b = kCubeLevels[cube % kCubeSide];
    return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

int distance(uint32_t a, uint32_t b) {
    const int dr = red(a) - red(b);
    const int dg = green(a) - green(b);
    const int db = blue(a) - blue(b);
    return dr * dr + dg * dg + db * db;
}

}  // namespace

short terminal_colour(int pc_colour) {
    static const short kBgrToRgb[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return static_cast<short>(kBgrToRgb[pc_colour & 0x07] | (pc_colour & kBrightBit));
}

int nearest_indexed_colour(uint32_t rgb) {
    int best = kCubeFirst;
    for (int index = kCubeFirst; index < kIndexedColours; ++index) {
        if (distance(indexed_rgb(index), rgb) < distance(indexed_rgb(best), rgb)) best = index;
    }
    return best;
}

int palette_colour(int pc_colour, TerminalPalette palette) {
    const uint32_t rgb = kTextColours[pc_colour & (kTextColourCount - 1)];
    switch (palette) {
        case TerminalPalette::Indexed256:
            return nearest_indexed_colour(rgb);
        case TerminalPalette::Direct:
            return static_cast<int>(rgb < kFirstDirectOnlyColour ? kDirectBlack : rgb);
        case TerminalPalette::Basic:
            break;
    }
    return terminal_colour(pc_colour);
}

}  // namespace host
