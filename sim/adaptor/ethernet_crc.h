// The Ethernet CRC-32 as the controller's transmitter appends it (the frame
// check sequence) and as its address filter hashes multicast destinations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

constexpr size_t kFcsLength = 4;

// The four FCS bytes for `length` bytes of frame, in the order they go on
// the wire.
void ethernet_fcs(const uint8_t* frame, size_t length, uint8_t fcs_out[kFcsLength]);

// The 6-bit multicast hash index the DP8390 takes from a destination
// address: the top six bits of the CRC register after the six bytes.
uint8_t multicast_hash_index(const uint8_t address[6]);

}  // namespace sim
