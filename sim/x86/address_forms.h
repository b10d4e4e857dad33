// The 16-bit addressing forms of the ModRM byte's r/m field.
#pragma once

#include <cstdint>

#include "sim/x86/registers.h"

namespace sim::x86 {

// Base and index registers (-1: none), and whether the default segment is
// SS (the BP-based forms).
struct AddressForm {
    int8_t base;
    int8_t index;
    bool stack;
};
constexpr AddressForm kAddressForms[8] = {
    {kBX, kSI, false}, {kBX, kDI, false}, {kBP, kSI, true}, {kBP, kDI, true},
    {-1, kSI, false},  {-1, kDI, false},  {kBP, -1, true},  {kBX, -1, false},
};
// Mod 0 with r/m 6: a 16-bit displacement alone, in DS.
constexpr uint8_t kDirectAddressRm = 6;

}  // namespace sim::x86
