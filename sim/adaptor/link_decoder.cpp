/*
 * Compares each control write with the pin levels and function kept from the previous one, to
 * report STROBE edges and a change of function. Writes must therefore arrive in order; set_lines
 * replaces the kept levels without reporting a change.
 */
#include "sim/adaptor/link_decoder.h"

namespace sim {

namespace {

constexpr uint8_t kControlRest = 0x1B;

}  // namespace

LinkDecoder::LinkDecoder() {
    set_lines(kControlRest);
}

void LinkDecoder::set_lines(uint8_t control) {
    pins_ = pins_from_control(control);
    function_ = link_function(pins_);
}

ControlChange LinkDecoder::control_written(uint8_t control) {
    const ControlPins pins = pins_from_control(control);
    ControlChange change;
    change.function = link_function(pins);
    change.function_entered = change.function != function_;
    change.strobe_changed = pins.strobe != pins_.strobe;
    change.strobe_rose = pins.strobe && !pins_.strobe;
    change.strobe_fell = !pins.strobe && pins_.strobe;
    // Stored last, because the comparisons above need the old levels.
    pins_ = pins;
    function_ = change.function;
    return change;
}

bool LinkDecoder::eeprom_clock() const {
    return function_ == LinkFunction::EepromClock && !pins_.strobe;
}

}  // namespace sim
