// A small bounded formatter for the conversions the system uses: %d, %02d,
// %04X, %06ld, %s, %c and %%. Always zero-ends the output and never writes
// more than `capacity` bytes; returns the length written (without the zero).
#pragma once

#include <stdarg.h>
#include <stdint.h>

uint16_t format_text(char* out, uint16_t capacity, const char* pattern, ...);
uint16_t format_text_v(char* out, uint16_t capacity, const char* pattern, va_list args);
