/*
 * Turns selects and strobes into controller accesses, with state_ carrying an access from select()
 * to the data_strobe() that continues or ends it. A read fetches the register once into value_, so
 * both halves shown belong to the same value even if the controller changes in between.
 */
#include "sim/adaptor/register_link.h"

namespace sim {

namespace {

constexpr uint8_t kRegisterNumberMask = 0x0F;

}  // namespace

RegisterLink::RegisterLink(AdaptorType type, Dp8390& controller, uint8_t& status_lines)
    : type_(type), controller_(controller), status_lines_(status_lines) {}

void RegisterLink::show(NibblePhase phase) {
    status_lines_ = nibble_lines(type_, phase, value_);
}

void RegisterLink::select(bool for_read, uint8_t data) {
    if (!for_read) {
        register_ = data & kRegisterNumberMask;
        state_ = State::WriteSelected;
        return;
    }
    if (type_ == AdaptorType::TypeII) {
        register_ = data & kRegisterNumberMask;
        value_ = controller_.read_register(register_);
        show(NibblePhase::First);
        state_ = State::FirstShown;
        return;
    }
    // The data lines are ignored here, because value_ was already fetched for the number the first
    // select latched.
    if (state_ == State::ReadFetched) {
        show(NibblePhase::First);
        state_ = State::FirstShown;
        return;
    }
    register_ = data & kRegisterNumberMask;
    state_ = State::ReadSelected;
}

void RegisterLink::data_strobe(uint8_t data) {
    switch (state_) {
        case State::WriteSelected:
            controller_.write_register(register_, data);
            state_ = State::Idle;
            break;
        case State::ReadSelected:
            value_ = controller_.read_register(register_);
            state_ = State::ReadFetched;
            break;
        case State::FirstShown:
            show(NibblePhase::Second);
            // The second half stays on the lines; a further strobe changes nothing until a new
            // select.
            state_ = State::Idle;
            break;
        default:
            // A strobe with nothing selected (the end of a reset, a mode
            // byte, a block or an EEPROM instruction) moves nothing.
            break;
    }
}

}  // namespace sim
