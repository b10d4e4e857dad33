#include "sim/ps2/ps2_system_board.h"

#include "sim/ps2/ps2_registers.h"

namespace sim {

namespace {

uint8_t parallel_select_for(uint16_t base) {
    switch (base) {
        case 0x3BC:
            return kPs2OptionParallelAt3BC;
        case 0x378:
            return kPs2OptionParallelAt378;
        case 0x278:
            return kPs2OptionParallelAt278;
        default:
            return kPs2OptionParallelReserved;
    }
}

}  // namespace

// Example: compatible mode at 3BCh gives 0Fh for the other devices, 10h for the enabled port, 00h
// for its address and 80h for the mode, together 9Fh. A base of 0 leaves the port's enable and
// select bits clear.
uint8_t ps2_power_on_option(Ps2PortMode mode, uint16_t parallel_base) {
    uint8_t option = kPs2OptionBoardEnable | kPs2OptionDisketteEnable | kPs2OptionSerialEnable |
                     kPs2OptionSerialPrimary;
    if (parallel_base != 0) {
        option |= kPs2OptionParallelEnable | parallel_select_for(parallel_base);
    }
    if (mode == Ps2PortMode::Compatible) option |= kPs2OptionCompatible;
    return option;
}

Ps2SystemBoard::Ps2SystemBoard(Machine& machine, Ps2PortMode mode, uint16_t parallel_base)
    : machine_(machine), setup_(kPs2SetupIdle), option_(ps2_power_on_option(mode, parallel_base)) {
    machine_.ports().attach(kPs2SetupPort, 1, this);
    machine_.ports().attach(kPs2OptionPort, 1, this);
}

Ps2SystemBoard::~Ps2SystemBoard() {
    machine_.ports().detach(this);
}

bool Ps2SystemBoard::extended_mode() const {
    return (option_ & kPs2OptionCompatible) == 0;
}

bool Ps2SystemBoard::setup_open() const {
    return (setup_ & kPs2SetupSystemBoardOff) == 0;
}

uint8_t Ps2SystemBoard::read_port(uint16_t port) {
    if (port == kPs2SetupPort) return setup_;
    if (port == kPs2OptionPort && setup_open()) return option_;
    return kPs2BusFloating;
}

void Ps2SystemBoard::write_port(uint16_t port, uint8_t value) {
    if (port == kPs2SetupPort) {
        // Accepted in any state, or a closed setup could never be opened again.
        setup_ = value;
    } else if (port == kPs2OptionPort && setup_open()) {
        option_ = value;
    }
}

}  // namespace sim
