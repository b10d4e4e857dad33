// The encodings the one-step wait loops (port_loops.cpp, pause_loops.cpp)
// recognise in KORVEDIA.COM's code, named once for both.
#pragma once

#include <cstdint>

namespace sim::x86 {

// DEC CL is FE /1 with the register CL: FE C9.
constexpr uint8_t kDecClModrm = 0xC9;
constexpr uint8_t kJz = 0x74;
constexpr uint8_t kJnz = 0x75;

}  // namespace sim::x86
