// Register access over the link, as each adaptor type answers it.
//
// Writes are the same on both types: a register number latched by a write
// select, then the value on the next data strobe.
//
// Reads differ. Type II answers the fast cycle: the read select
// fetches the register and shows its first half at once, the data strobe
// shows the second half. Type I needs the extra select cycle: the first read
// select latches the number, the data strobe fetches the register, the second
// read select shows the first half and the next data strobe the second half.
// A Type II reading a Type I cycle (or the other way round) shows halves the
// PC does not expect, and between the fetches the lines hold still.
//
// The register number is the low four bits of the data lines; the status
// lines hold whatever half was shown last.
#pragma once

#include <cstdint>

#include "sim/adaptor/dp8390.h"
#include "sim/adaptor/nibble_layout.h"

namespace sim {

class RegisterLink {
public:
    // `status_lines` is the board's status output latch, shared with the
    // block transfers; both references outlive the link.
    RegisterLink(AdaptorType type, Dp8390& controller, uint8_t& status_lines);

    // STROBE rose with a select function; `data` is on the data lines.
    void select(bool for_read, uint8_t data);
    // STROBE fell with the data-strobe function.
    void data_strobe(uint8_t data);
    // Another function was selected, or the board was reset: any access
    // under way is dropped.
    void abandon() { state_ = State::Idle; }

private:
    enum class State : uint8_t {
        Idle,
        WriteSelected,  // number latched, value comes with the strobe
        ReadSelected,   // Type I: number latched, the strobe fetches
        ReadFetched,    // Type I: value held, the second select shows it
        FirstShown,     // first half on the lines, the strobe shows the second
    };

    void show(NibblePhase phase);

    AdaptorType type_;
    Dp8390& controller_;
    uint8_t& status_lines_;
    State state_ = State::Idle;
    uint8_t register_ = 0;
    uint8_t value_ = 0;
};

}  // namespace sim
