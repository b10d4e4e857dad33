// The lines of the trace (--trace), written straight into a buffer: fixed
// fields, hexadecimal digits from a table, the time's decimal digits by
// hand. The format (see trace_file.h):
//   <us>.<ns> in|out PPPP VV
//   <us>.<ns> int|iret NN AX=.... BX=.... CX=.... DX=.... SI=.... DI=.... DS=.... ES=.... CF=c
//   <us>.<ns> cli|sti
//   <us>.<ns> vec NN SSSS:OOOO
// where <us> is the virtual time's whole microseconds without leading zeros
// and <ns> its nanoseconds within the microsecond, three digits. Each writer
// puts the line without its line feed at `out` and returns the end; `out`
// must have room for kLongestTraceLine bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/machine.h"

namespace host {

// 14 digits of microseconds at the most (2^64 ps is about 1.8e13 us), the
// point, three digits, and the longest rest: " iret NN", eight register
// fields and the carry.
constexpr size_t kLongestTraceLine = 14 + 1 + 3 + 8 + 8 * 8 + 5;

char* write_port_line(char* out, uint64_t time_ps, bool is_output, uint16_t port, uint8_t value);
char* write_interrupt_line(char* out, uint64_t time_ps, bool returning, uint8_t number,
                           const sim::CpuRegisters& regs);
char* write_flag_line(char* out, uint64_t time_ps, bool enabled);
char* write_vector_line(char* out, uint64_t time_ps, uint8_t number, sim::FarPointer handler);

}  // namespace host
