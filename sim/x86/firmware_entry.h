// The firmware's entry points as the processor meets them: each interrupt
// vector the firmware serves leads to FE F8 nn CF in the ROM, where FE F8
// (group 4 with register field 7, an encoding no processor of the family
// defines) hands interrupt nn to the firmware routine installed for it,
// and the IRET after it returns to the caller with the flags the routine
// left.
#pragma once

#include <cstdint>

#include "sim/x86/opcodes.h"

namespace sim::x86 {

constexpr uint8_t kFirmwareEntryOpcode = 0xFE;
constexpr uint8_t kFirmwareEntryModrm = 0xF8;

// Writes the entry for interrupt `number` at `code` (four bytes).
inline void write_firmware_entry(uint8_t* code, uint8_t number) {
    code[0] = kFirmwareEntryOpcode;
    code[1] = kFirmwareEntryModrm;
    code[2] = number;
    code[3] = kIretOpcode;
}

}  // namespace sim::x86
