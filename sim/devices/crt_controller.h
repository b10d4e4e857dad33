// The display adapter's CRT controller ports: the 6845 index and data
// registers (3D4h/3D5h colour, 3B4h/3B5h mono) and the display status
// register (3DAh colour, 3BAh mono), whose retrace bits follow the beam on
// the virtual clock.
#pragma once

#include <cstdint>

#include "sim/port_device.h"
#include "sim/virtual_clock.h"

namespace sim {

constexpr uint16_t kCrtcIndexOffset = 0;  // from the CRTC base port
constexpr uint16_t kCrtcDataOffset = 1;
constexpr uint16_t kCrtcStatusOffset = 6;  // 3DAh / 3BAh
constexpr uint16_t kCrtcPortCount = 7;
constexpr uint8_t kCrtcRegisterCount = 18;
constexpr uint8_t kCrtcCursorStart = 0x0A;
constexpr uint8_t kCrtcCursorEnd = 0x0B;
constexpr uint8_t kCrtcStartHigh = 0x0C;
constexpr uint8_t kCrtcStartLow = 0x0D;
constexpr uint8_t kCrtcCursorHigh = 0x0E;
constexpr uint8_t kCrtcCursorLow = 0x0F;

// Display status bits.
constexpr uint8_t kStatusRetrace = 0x01;  // horizontal or vertical retrace
constexpr uint8_t kStatusVerticalRetrace = 0x08;

// Beam timing: 15.734 kHz lines, the last fifth of each line in horizontal
// retrace, 262 lines a frame (60 Hz), the last 16 of them in vertical retrace.
constexpr uint64_t kScanLinePs = 63556000;
constexpr uint64_t kHorizontalRetracePs = kScanLinePs / 5;
constexpr uint64_t kLinesPerFrame = 262;
constexpr uint64_t kVerticalRetraceLines = 16;
constexpr uint64_t kFramePs = kScanLinePs * kLinesPerFrame;

// The display status value at a moment of virtual time, and the end of the
// stretch of the beam (the active part of a line, its horizontal retrace, or
// the vertical retrace) in which that moment lies: the value holds from
// `time_ps` up to, not including, that time.
uint8_t display_status_at(uint64_t time_ps);
uint64_t display_status_holds_until(uint64_t time_ps);

class CrtController final : public PortDevice {
public:
    CrtController(const VirtualClock& clock, uint16_t base_port)
        : clock_(&clock), base_port_(base_port) {}

    uint8_t read_port(uint16_t port) override;
    void write_port(uint16_t port, uint8_t value) override;
    // Reading changes nothing; the display status follows the beam and
    // holds to the end of the beam's present stretch.
    bool reads_change_nothing(uint16_t /*port*/) const override { return true; }
    uint64_t quiet_read_holds_until(uint16_t port) override;

    uint16_t base_port() const { return base_port_; }
    uint8_t crtc_register(uint8_t index) const {
        return index < kCrtcRegisterCount ? registers_[index] : 0xFF;
    }
    // The BIOS sets these registers directly when it moves the cursor.
    void set_crtc_register(uint8_t index, uint8_t value) {
        if (index < kCrtcRegisterCount) registers_[index] = value;
    }

private:
    uint8_t display_status();

    const VirtualClock* clock_ = nullptr;
    uint16_t base_port_ = 0;
    uint8_t index_ = 0;
    uint8_t registers_[kCrtcRegisterCount]{};
    // The status last worked out, and the stretch of time it holds for.
    uint8_t status_ = 0;
    uint64_t status_from_ps_ = 0;
    uint64_t status_until_ps_ = 0;
};

}  // namespace sim
