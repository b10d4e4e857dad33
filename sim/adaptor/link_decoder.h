// The link decoder: what one write of the control register means to the
// adaptor, found from the line levels before and after it.
//
// The function lines (SELECT IN, INIT, AUTO FEED) pick the function; STROBE
// clocks it. A register number is latched when STROBE rises with a select
// function (1Dh to 1Ch, 15h to 14h), a register value moves when STROBE
// falls with the data-strobe function (1Ah to 1Bh), the mode byte is latched
// when STROBE rises with the mode-latch function, and a block transfer moves
// on every change of STROBE. Entering the reset function resets the board.
// Repeated writes of the same value change nothing and only pace the PC.
#pragma once

#include <cstdint>

#include "sim/adaptor/link_lines.h"

namespace sim {

struct ControlChange {
    LinkFunction function = LinkFunction::DataStrobe;  // selected now
    bool function_entered = false;                     // the function lines changed with this write
    bool strobe_changed = false;
    bool strobe_rose = false;  // STROBE pin low to high (register bit 1 to 0)
    bool strobe_fell = false;  // STROBE pin high to low (register bit 0 to 1)
};

class LinkDecoder {
public:
    // The line levels of the rest state (control 1Bh) until told otherwise.
    LinkDecoder();

    ControlChange control_written(uint8_t control);
    // Lines that appear without an edge (the connector being mated).
    void set_lines(uint8_t control);

    LinkFunction function() const { return function_; }
    // SK as the EEPROM sees it: the inverted STROBE line, gated by the
    // EEPROM function (low whenever another function is selected).
    bool eeprom_clock() const;

private:
    LinkFunction function_ = LinkFunction::DataStrobe;
    ControlPins pins_{};
};

}  // namespace sim
