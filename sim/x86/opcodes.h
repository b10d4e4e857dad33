// Opcode bytes the simulator writes as code (the firmware's ROM entries,
// the resident stubs of simulated network software) and that the
// interpreter's one-step loops recognise in a program's code.
#pragma once

#include <cstdint>

namespace sim::x86 {

constexpr uint8_t kNopOpcode = 0x90;
constexpr uint8_t kRetfOpcode = 0xCB;
constexpr uint8_t kIretOpcode = 0xCF;
constexpr uint8_t kLoopOpcode = 0xE2;
constexpr uint8_t kJmpShortOpcode = 0xEB;

}  // namespace sim::x86
