#include "sim/devices/crt_controller.h"

namespace sim {

uint8_t display_status_at(uint64_t time_ps) {
    const uint64_t in_frame = time_ps % kFramePs;
    const uint64_t line = in_frame / kScanLinePs;
    if (line >= kLinesPerFrame - kVerticalRetraceLines) {
        return kStatusRetrace | kStatusVerticalRetrace;
    }
    const uint64_t in_line = in_frame % kScanLinePs;
    return in_line >= kScanLinePs - kHorizontalRetracePs ? kStatusRetrace : 0;
}

uint8_t CrtController::read_port(uint16_t port) {
    switch (port - base_port_) {
        case kCrtcStatusOffset:
            return display_status_at(clock_->now_ps());
        case kCrtcDataOffset:
            return crtc_register(index_);
        default:
            return 0xFF;  // the index register and the mode ports read nothing
    }
}

void CrtController::write_port(uint16_t port, uint8_t value) {
    switch (port - base_port_) {
        case kCrtcIndexOffset:
            index_ = value & 0x1F;
            break;
        case kCrtcDataOffset:
            set_crtc_register(index_, value);
            break;
        default:
            break;
    }
}

}  // namespace sim
