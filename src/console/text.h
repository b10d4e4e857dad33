// Zero-ended byte strings without the hosted library.
#pragma once

#include <stdint.h>

inline uint16_t text_length(const char* text) {
    uint16_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

// Copies at most capacity - 1 bytes and always zero-ends; returns the length.
inline uint16_t copy_text(char* out, uint16_t capacity, const char* text) {
    uint16_t length = 0;
    if (capacity == 0) return 0;
    while (text[length] != 0 && length + 1 < capacity) {
        // cppcheck-suppress arrayIndexOutOfBoundsCond ; the loop ends at the text's zero
        out[length] = text[length];
        ++length;
    }
    out[length] = 0;
    return length;
}

// Zeroes the `bytes` bytes of `text`.
inline void clear_text(char* text, uint16_t bytes) {
    for (uint16_t i = 0; i < bytes; ++i) text[i] = 0;
}
