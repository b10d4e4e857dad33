// A small bounded formatter for the conversions the system uses.
//
// Conversions: %d %i %u %x %X %c %s %%, with the flags '-' (left-justify),
// '0' (pad numbers with zeros), '+' and ' ' (sign of positive numbers), a
// field width, a precision (".n": least digits of a number, most characters
// of a text) and the length 'l' (long) or 'h' (short), as in %02d, %04X,
// %06ld and %2d. Any other character after '%' is written as it stands.
// Always zero-ends the output (when capacity is at least 1) and never writes
// more than `capacity` bytes; returns the length written (without the zero).
#pragma once

#include <stdarg.h>
#include <stdint.h>

#include "platform/compiler.h"

// The compiler checks every call's arguments against its pattern; pass
// `long` values (not int32_t) to %ld, whose width differs between builds.
uint16_t format_text(char* out, uint16_t capacity, const char* pattern, ...) PRINTF_PATTERN(3, 4);
uint16_t format_text_v(char* out, uint16_t capacity, const char* pattern, va_list args);
