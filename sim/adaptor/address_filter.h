// The controller's receive address filter: whether a frame's destination is
// one the receive configuration (RCR) asks for.
#pragma once

#include <array>
#include <cstdint>

#include "sim/adaptor/dp8390_registers.h"

namespace sim {

struct AddressFilterSetup {
    uint8_t rcr = 0;
    std::array<uint8_t, kStationAddressLength> physical{};  // PAR0..PAR5
    std::array<uint8_t, kMulticastHashLength> multicast{};  // MAR0..MAR7
};

// Bit 0 of the first destination byte marks a group (multicast) address.
bool is_group_address(const uint8_t destination[kStationAddressLength]);

bool address_accepted(const AddressFilterSetup& setup,
                      const uint8_t destination[kStationAddressLength]);

}  // namespace sim
