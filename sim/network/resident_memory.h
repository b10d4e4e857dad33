// Placing resident software in the simulated PC's memory as its loader left
// it: code stubs, signatures and device driver headers. Set-up writes go
// straight to memory; they cost no virtual time and are not processor
// accesses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/machine.h"

namespace sim {

void put_bytes(Machine& machine, uint16_t segment, uint16_t offset, const void* bytes,
               size_t length);
void put_word(Machine& machine, uint16_t segment, uint16_t offset, uint16_t value);
uint8_t get_byte(const Machine& machine, uint16_t segment, uint16_t offset);
uint16_t get_word(const Machine& machine, uint16_t segment, uint16_t offset);

// Writes a device driver header at segment:0000 named `name` (8 bytes, space
// padded, as a character device's name field holds it) with both entry
// points on a far return just behind the header, and links it into the
// chain right after NUL, where DOS puts every driver it loads. The header
// needs kDeviceHeaderLength + 1 bytes.
void link_device_after_nul(Machine& machine, uint16_t segment, uint16_t attributes,
                           const char (&name)[9]);

}  // namespace sim
