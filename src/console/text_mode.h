// The 80 x 25 text mode the screens are drawn in, and the mode the program
// found at start, put back at the end.
#pragma once

#include <stdint.h>

// What the display was in when the program started, when that was not an
// 80 x 25 text mode; `changed` is 0 when the program left the mode alone.
struct FoundVideoMode {
    uint8_t changed;
    uint8_t mode;
    uint8_t rows;
    uint8_t character_height;
};

extern FoundVideoMode found_video_mode;

// When the BIOS data area shows anything but mode 2, 3 or 7 with 80 columns
// and 25 rows, notes the mode, sets mode 3 (mode 7 on a monochrome adaptor)
// and captures the video state again. In an 80 x 25 text mode it makes no
// call at all.
void select_text_mode();
// Puts back the mode select_text_mode found, with its rows when the BIOS
// can load the ROM font that gives them; 1 when it set a mode (which
// cleared the screen), 0 when the mode was never changed.
uint8_t restore_found_video_mode();
