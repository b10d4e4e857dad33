// The display state as the BIOS left it, and cell addressing in it.
#include "console/console.h"
#include "platform/pc.h"
#include "platform/pc_constants.h"

VideoState video_state;

// Copies what the BIOS reports; nothing is tested and no mode is set.
void capture_video_state() {
    VideoState& video = video_state;
    video.page = peek_byte(kBiosDataSegment, kBdaVideoPage);
    video.crtc_port = peek_word(kBiosDataSegment, kBdaCrtcPort);
    video.video_mode = peek_byte(kBiosDataSegment, kBdaVideoMode);
    video.columns = peek_word(kBiosDataSegment, kBdaVideoColumns);
    video.page_offset = peek_word(kBiosDataSegment, kBdaVideoPageOffset);
    video.display_status_port = static_cast<uint16_t>(video.crtc_port + kDisplayStatusFromCrtc);
    video.video_segment = video.display_status_port == kMonoDisplayStatusPort ? kMonoVideoSegment
                                                                              : kColourVideoSegment;
    video.row_stride = static_cast<uint16_t>(video.columns * 2);
}

// Every cell lies in the active page: rows by the BIOS's row width, two
// bytes (character, attribute) per column.
uint16_t cell_offset(uint8_t row, uint8_t column) {
    return static_cast<uint16_t>(row * video_state.row_stride + video_state.page_offset +
                                 column * 2);
}
