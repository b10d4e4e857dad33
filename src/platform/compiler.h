// What the two compilers of the system spell differently: g++ (the Linux
// program and the tests) and Open Watcom's wpp, which builds the 8086
// KORVEDIA.COM and knows no attributes and no underlying type of an enum.
#pragma once

#include <stdint.h>

#if defined(__WATCOMC__)
// Watcom makes an enum whose values fit a byte one byte wide by itself.
#define BYTE_ENUM
#define NO_RETURN __declspec(noreturn)
// Checks the arguments of a call against its printf-style pattern.
#define PRINTF_PATTERN(pattern_index, first_argument)
// A compile-time check on the contents of a constant table: Watcom does not
// read array elements in constant expressions, g++ checks it for both.
#define TABLE_ASSERT(condition, message)
#define CHECKED_TABLE const
#else
#define BYTE_ENUM : uint8_t
#define NO_RETURN [[noreturn]]
#define PRINTF_PATTERN(pattern_index, first_argument) \
    __attribute__((format(printf, pattern_index, first_argument)))
#define TABLE_ASSERT(condition, message) static_assert(condition, message)
// A constant table that TABLE_ASSERT reads.
#define CHECKED_TABLE constexpr
#endif
