// Numbers that the 8086 build must compute and write exactly as the host
// build does: the formatter's conversions at the edges of 16 and 32 bits,
// and the speed figure of the processor survey. Compiled by both compilers:
// by wpp into NUMCHECK.COM, which writes one line per case, and by g++ into
// the test that compares those lines with the host's own.
#pragma once

#include <stdint.h>

const uint16_t kNumberCaseCount = 24;

// Case `index` (0 to kNumberCaseCount - 1) written into `out`; returns the
// length.
uint16_t number_case_line(uint16_t index, char* out, uint16_t capacity);
