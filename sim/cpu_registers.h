// The registers a software interrupt carries, and the far pointers of vectors.
#pragma once

#include <cstdint>

namespace sim {

// The register record of a software interrupt, as the processor holds it.
struct CpuRegisters {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t si = 0;
    uint16_t di = 0;
    uint16_t ds = 0;  // data segment of DS:DX buffers (INT 21h AH=09h, 25h, 40h)
    uint16_t es = 0;
    bool carry = false;
};

inline uint8_t reg_high(uint16_t word) {
    return static_cast<uint8_t>(word >> 8);
}
inline uint8_t reg_low(uint16_t word) {
    return static_cast<uint8_t>(word & 0xFF);
}
inline void set_reg_high(uint16_t& word, uint8_t value) {
    word = static_cast<uint16_t>((word & 0x00FF) | (value << 8));
}
inline void set_reg_low(uint16_t& word, uint8_t value) {
    word = static_cast<uint16_t>((word & 0xFF00) | value);
}

struct FarPointer {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

}  // namespace sim
