// Opcode bytes the simulator writes as code (the firmware's ROM entries,
// the resident stubs of simulated network software) and that the
// interpreter's one-step wait loops (port_loops.cpp, pause_loops.cpp,
// delay_routine.cpp) recognise in KORVEDIA.COM's code.
#pragma once

#include <cstdint>

namespace sim::x86 {

constexpr uint8_t kNopOpcode = 0x90;
constexpr uint8_t kRetfOpcode = 0xCB;
constexpr uint8_t kIretOpcode = 0xCF;
constexpr uint8_t kLoopOpcode = 0xE2;
constexpr uint8_t kJmpShortOpcode = 0xEB;
constexpr uint8_t kJz = 0x74;
constexpr uint8_t kJnz = 0x75;
constexpr uint8_t kInAlImmediate = 0xE4;
constexpr uint8_t kInAlDx = 0xEC;
// DEC CL is FE /1 with the register CL: FE C9.
constexpr uint8_t kDecClModrm = 0xC9;

}  // namespace sim::x86
