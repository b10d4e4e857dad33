/*
 * Sorts a destination into physical, broadcast or multicast and applies that class's own RCR bit,
 * so promiscuous mode admits no extra group frames.
 */
#include "sim/adaptor/address_filter.h"

#include "sim/adaptor/ethernet_crc.h"

namespace sim {

namespace {

constexpr uint8_t kGroupBit = 0x01;

bool is_broadcast(const uint8_t destination[kStationAddressLength]) {
    for (uint8_t i = 0; i < kStationAddressLength; ++i) {
        if (destination[i] != 0xFF) return false;
    }
    return true;
}

}  // namespace

bool is_group_address(const uint8_t destination[kStationAddressLength]) {
    return (destination[0] & kGroupBit) != 0;
}

bool address_accepted(const AddressFilterSetup& setup,
                      const uint8_t destination[kStationAddressLength]) {
    if (!is_group_address(destination)) {
        if ((setup.rcr & kRcrPro) != 0) return true;
        for (uint8_t i = 0; i < kStationAddressLength; ++i) {
            if (destination[i] != setup.physical[i]) return false;
        }
        return true;
    }
    // Broadcast also has the group bit set, so it must be settled before the hash lookup;
    // otherwise AM and MAR would decide it instead of AB.
    if (is_broadcast(destination)) return (setup.rcr & kRcrAb) != 0;
    if ((setup.rcr & kRcrAm) == 0) return false;
    const uint8_t index = multicast_hash_index(destination);
    // Index 29 tests bit 5 of multicast[3].
    return (setup.multicast[index >> 3] & (1u << (index & 7u))) != 0;
}

}  // namespace sim
