// The 16 colours of the colour text modes as the VGA's default palette
// shows them, by the attribute's colour number (BGR order: 1 = blue,
// 4 = red; 8-15 the bright half). The PNG snapshots paint with these, and
// the terminal view sends them where the terminal can show them.
#pragma once

#include <cstdint>

namespace host {

constexpr int kTextColourCount = 16;
// 0xRRGGBB; brown (6) has its green halved.
constexpr uint32_t kTextColours[kTextColourCount] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace host
