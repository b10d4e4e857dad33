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

uint64_t display_status_holds_until(uint64_t time_ps) {
    const uint64_t in_frame = time_ps % kFramePs;
    const uint64_t frame_start = time_ps - in_frame;
    const uint64_t line = in_frame / kScanLinePs;
    if (line >= kLinesPerFrame - kVerticalRetraceLines) return frame_start + kFramePs;
    const uint64_t line_start = frame_start + line * kScanLinePs;
    const uint64_t retrace_start = line_start + kScanLinePs - kHorizontalRetracePs;
    return time_ps < retrace_start ? retrace_start : line_start + kScanLinePs;
}

uint8_t CrtController::read_port(uint16_t port) {
    switch (port - base_port_) {
        case kCrtcStatusOffset:
            return display_status();
        case kCrtcDataOffset:
            return crtc_register(index_);
        default:
            return 0xFF;  // the index register and the mode ports read nothing
    }
}

uint8_t CrtController::display_status() {
    // The retrace polls of every synchronised cell access read this some
    // sixty times a cell; the value only changes at the beam's edges, so it
    // is worked out once per stretch between two of them.
    const uint64_t now = clock_->now_ps();
    if (now < status_from_ps_ || now >= status_until_ps_) {
        status_ = display_status_at(now);
        status_from_ps_ = now;
        status_until_ps_ = display_status_holds_until(now);
    }
    return status_;
}

uint64_t CrtController::quiet_read_holds_until(uint16_t port) {
    if (port - base_port_ != kCrtcStatusOffset) return 0;
    (void)display_status();
    return status_until_ps_;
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
