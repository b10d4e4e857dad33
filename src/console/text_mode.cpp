#include "console/text_mode.h"

#include "console/console.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"

FoundVideoMode found_video_mode;

namespace {

const uint8_t kLastColourTextMode = 3;

// AH=11h: load a ROM font into block 0 and set the rows from its height.
const uint8_t kLoadRomFont8x14 = 0x11;
const uint8_t kLoadRomFont8x8 = 0x12;
const uint8_t kLoadRomFont8x16 = 0x14;

// A CGA or MDA BIOS keeps no row count (the byte stays 0): it has 25 rows.
uint8_t bios_text_rows() {
    const uint8_t rows_minus_one = peek_byte(kBiosDataSegment, kBdaTextRowsMinusOne);
    return rows_minus_one == 0 ? kTextScreenRows : static_cast<uint8_t>(rows_minus_one + 1);
}

void set_video_mode(uint8_t mode) {
    Regs regs;
    regs.ax = make_word(kVideoSetMode, mode);
    call_interrupt(kVideoInterrupt, regs);
}

uint8_t rom_font_for_height(uint8_t height) {
    if (height == 8) return kLoadRomFont8x8;
    if (height == 14) return kLoadRomFont8x14;
    if (height == 16) return kLoadRomFont8x16;
    return 0;
}

}  // namespace

void select_text_mode() {
    found_video_mode.changed = 0;
    const uint8_t mode = peek_byte(kBiosDataSegment, kBdaVideoMode);
    const uint16_t columns = peek_word(kBiosDataSegment, kBdaVideoColumns);
    const uint8_t rows = bios_text_rows();
    const bool text_80x25 = (mode == kVideoMode80x25Grey || mode == kVideoMode80x25Colour ||
                             mode == kVideoModeMonochrome) &&
                            columns == kTextScreenColumns && rows == kTextScreenRows;
    if (text_80x25) return;
    found_video_mode.changed = 1;
    found_video_mode.mode = mode;
    found_video_mode.rows = rows;
    found_video_mode.character_height =
        static_cast<uint8_t>(peek_word(kBiosDataSegment, kBdaCharacterHeight));
    const bool monochrome = peek_word(kBiosDataSegment, kBdaCrtcPort) == kMonoCrtcPort;
    set_video_mode(monochrome ? kVideoModeMonochrome : kVideoMode80x25Colour);
    capture_video_state();
}

uint8_t restore_found_video_mode() {
    if (found_video_mode.changed == 0) return 0;
    set_video_mode(found_video_mode.mode);
    // 28, 43 or 50 rows are a text mode with a smaller ROM font (EGA and
    // VGA); a BIOS without fonts already gave the 25 rows it has.
    const bool text = found_video_mode.mode <= kLastColourTextMode ||
                      found_video_mode.mode == kVideoModeMonochrome;
    const uint8_t font = rom_font_for_height(found_video_mode.character_height);
    if (text && font != 0 && bios_text_rows() != found_video_mode.rows) {
        Regs regs;
        regs.ax = make_word(kVideoCharacterGenerator, font);
        regs.bx = 0;  // font block 0
        call_interrupt(kVideoInterrupt, regs);
    }
    return 1;
}
