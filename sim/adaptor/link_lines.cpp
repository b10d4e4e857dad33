#include "sim/adaptor/link_lines.h"

namespace sim {

ControlPins pins_from_control(uint8_t control) {
    ControlPins pins;
    pins.strobe = (control & kControlStrobe) == 0;
    pins.auto_feed = (control & kControlAutoFeed) == 0;
    pins.init = (control & kControlInit) != 0;
    pins.select_in = (control & kControlSelectIn) == 0;
    return pins;
}

// The decoder is a 3-to-8 selector on SELECT IN, INIT and AUTO FEED; every
// one of the eight combinations has a use.
LinkFunction link_function(const ControlPins& pins) {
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
