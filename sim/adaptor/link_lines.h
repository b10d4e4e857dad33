// The adaptor's side of the parallel-port connector: which line carries what,
// and what the link logic makes of the four control lines.
//
// The port hands over register values; the adaptor sees pins. STROBE,
// AUTO FEED and SELECT IN are inverted between the control register and the
// connector, INIT is not; the interrupt enable (bit 4) and the direction bit
// (bit 5) never leave the PC. Three of the lines (SELECT IN, INIT, AUTO FEED)
// pick one of eight link functions; STROBE is the clock of every function.
#pragma once

#include <cstdint>

namespace sim {

// Control register bits as the PC writes them.
constexpr uint8_t kControlStrobe = 0x01;    // pin 1, inverted
constexpr uint8_t kControlAutoFeed = 0x02;  // pin 14, inverted
constexpr uint8_t kControlInit = 0x04;      // pin 16
constexpr uint8_t kControlSelectIn = 0x08;  // pin 17, inverted

// Data lines the EEPROM hangs on.
constexpr uint8_t kDataEepromDi = 0x01;  // D0: serial data into the EEPROM
constexpr uint8_t kDataEepromCs = 0x02;  // D1: chip select

// Status lines in their status-register bit positions; 1 = line high.
constexpr uint8_t kLineError = 0x08;     // pin 15
constexpr uint8_t kLineSelect = 0x10;    // pin 13
constexpr uint8_t kLinePaperEnd = 0x20;  // pin 12
constexpr uint8_t kLineAck = 0x40;       // pin 10, never carries data
constexpr uint8_t kLineBusy = 0x80;      // pin 11, the port inverts it
constexpr uint8_t kStatusLineMask = 0xF8;
// An unmated connector: the PC's pull-ups hold every status line high.
constexpr uint8_t kLinesFloating = 0xF8;
// No data line pulled low.
constexpr uint8_t kNoPull = 0xFF;

// Levels of the four control lines at the connector, true = high.
struct ControlPins {
    bool strobe = false;
    bool auto_feed = false;
    bool init = false;
    bool select_in = false;
};

// Inline, as is link_function: the decoder runs both on every control write.
constexpr ControlPins pins_from_control(uint8_t control) {
    ControlPins pins;
    pins.strobe = (control & kControlStrobe) == 0;
    pins.auto_feed = (control & kControlAutoFeed) == 0;
    pins.init = (control & kControlInit) != 0;
    pins.select_in = (control & kControlSelectIn) == 0;
    return pins;
}

// What the function lines (SELECT IN, INIT, AUTO FEED) select. The names give
// the control-register pairs the PC uses for each, the STROBE bit toggling.
enum class LinkFunction : uint8_t {
    DataStrobe,   // 1Bh/1Ah: rest state; STROBE falling moves a register value
    WriteSelect,  // 1Dh/1Ch: STROBE rising latches a register number to write
    ReadSelect,   // 15h/14h: STROBE rising latches a register number to read
    Reset,        // 18h/19h: holds the controller and the link logic in reset
    ModeLatch,    // 13h/12h, 03h/02h: STROBE rising latches the mode byte
    BlockWrite,   // 0Fh/0Eh, 1Fh/1Eh: every STROBE change moves a byte in
    BlockRead,    // 07h/06h and the 8-bit patterns: STROBE changes move bytes out
    EepromClock,  // 10h/11h: STROBE is the EEPROM's serial clock
};

// The decoder is a 3-to-8 selector on SELECT IN, INIT and AUTO FEED; every
// one of the eight combinations has a use.
constexpr LinkFunction link_function(const ControlPins& pins) {
    const unsigned code =
        (pins.select_in ? 4u : 0u) | (pins.init ? 2u : 0u) | (pins.auto_feed ? 1u : 0u);
    switch (code) {
        case 0:  // SELECT IN low, INIT low, AUTO FEED low
            return LinkFunction::DataStrobe;
        case 1:
            return LinkFunction::Reset;
        case 2:
            return LinkFunction::BlockWrite;
        case 3:
            return LinkFunction::WriteSelect;
        case 4:
            return LinkFunction::ModeLatch;
        case 5:
            return LinkFunction::EepromClock;
        case 6:
            return LinkFunction::BlockRead;
        default:  // 7: all three high
            return LinkFunction::ReadSelect;
    }
}

}  // namespace sim
