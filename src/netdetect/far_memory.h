// Reading interrupt vectors and comparing signatures in memory outside the
// program, as the installation checks need.
#pragma once

#include <stdint.h>

struct FarAddress {
    uint16_t segment;
    uint16_t offset;
};

// The handler address of `vector` as DOS reports it (INT 21h AH=35h).
FarAddress read_vector(uint8_t vector);
// 1 when the vector is 0000:0000: calling through it would run into the
// interrupt table.
uint8_t vector_is_empty(FarAddress handler);
// 1 when the `length` bytes at segment:offset equal `signature` byte for
// byte (no terminating zero is compared). The offset wraps within the segment.
uint8_t far_bytes_match(uint16_t segment, uint16_t offset, const char* signature, uint8_t length);
