/*
 * Formats trace events as text directly in a caller's buffer, with no allocation and no state kept
 * between calls. Each helper writes its field at the given position and returns the position just
 * past it, so a line is a chain of calls, started by the time. Nothing checks bounds or adds a
 * terminating zero; the returned end is the only mark of the line's length.
 */
#include "host/trace_line.h"

#include <cstring>

namespace host {
namespace {

constexpr uint64_t kPicosecondsPerNanosecond = 1000;
constexpr uint64_t kNanosecondsPerMicrosecond = 1000;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// A fixed text without its terminating zero.
template <size_t N>
char* put(char* out, const char (&text)[N]) {
    // N counts the literal's terminating zero, so " in " has N = 5 and advances four characters.
    std::memcpy(out, text, N - 1);
    return out + N - 1;
}

char* put_hex_byte(char* out, uint8_t value) {
    out[0] = kHexDigits[value >> 4];
    out[1] = kHexDigits[value & 0x0F];
    return out + 2;
}

char* put_hex_word(char* out, uint16_t value) {
    out[0] = kHexDigits[value >> 12];
    out[1] = kHexDigits[(value >> 8) & 0x0F];
    out[2] = kHexDigits[(value >> 4) & 0x0F];
    out[3] = kHexDigits[value & 0x0F];
    return out + 4;
}

// Whole microseconds without leading zeros, the point, three digits of
// nanoseconds.
char* put_time(char* out, uint64_t time_ps) {
    // Division truncates, so picoseconds are dropped, not rounded: 1523750999 ps gives 1523750 ns,
    // split into 1523 and 750.
    const uint64_t ns = time_ps / kPicosecondsPerNanosecond;
    uint64_t us = ns / kNanosecondsPerMicrosecond;
    const auto rest = static_cast<unsigned>(ns % kNanosecondsPerMicrosecond);
    char digits[20];
    size_t count = 0;
    // Digits come out lowest first, hence the backward copy below. Testing after the body makes
    // zero microseconds print as "0".
    do {
        digits[count++] = static_cast<char>('0' + us % 10);
        us /= 10;
    } while (us != 0);
    while (count > 0) *out++ = digits[--count];
    out[0] = '.';
    out[1] = static_cast<char>('0' + rest / 100);
    out[2] = static_cast<char>('0' + rest / 10 % 10);
    out[3] = static_cast<char>('0' + rest % 10);
    return out + 4;
}

// " XX=hhhh"
char* put_register(char* out, const char (&name)[3], uint16_t value) {
    // The array type admits only two-character names, which keeps the field at eight characters.
    out[0] = ' ';
    out[1] = name[0];
    out[2] = name[1];
    out[3] = '=';
    return put_hex_word(out + 4, value);
}

}  // namespace

char* write_port_line(char* out, uint64_t time_ps, bool is_output, uint16_t port, uint8_t value) {
    out = put_time(out, time_ps);
    out = is_output ? put(out, " out ") : put(out, " in ");
    out = put_hex_word(out, port);
    *out++ = ' ';
    return put_hex_byte(out, value);
}

// The longest line, up to 95 characters; another field here means raising kLongestTraceLine too.
char* write_interrupt_line(char* out, uint64_t time_ps, bool returning, uint8_t number,
                           const sim::CpuRegisters& regs) {
    out = put_time(out, time_ps);
    out = returning ? put(out, " iret ") : put(out, " int ");
    out = put_hex_byte(out, number);
    out = put_register(out, "AX", regs.ax);
    out = put_register(out, "BX", regs.bx);
    out = put_register(out, "CX", regs.cx);
    out = put_register(out, "DX", regs.dx);
    out = put_register(out, "SI", regs.si);
    out = put_register(out, "DI", regs.di);
    out = put_register(out, "DS", regs.ds);
    out = put_register(out, "ES", regs.es);
    out = put(out, " CF=");
    *out++ = regs.carry ? '1' : '0';
    return out;
}

char* write_flag_line(char* out, uint64_t time_ps, bool enabled) {
    out = put_time(out, time_ps);
    return enabled ? put(out, " sti") : put(out, " cli");
}

char* write_vector_line(char* out, uint64_t time_ps, uint8_t number, sim::FarPointer handler) {
    out = put_time(out, time_ps);
    out = put(out, " vec ");
    out = put_hex_byte(out, number);
    *out++ = ' ';
    out = put_hex_word(out, handler.segment);
    *out++ = ':';
    return put_hex_word(out, handler.offset);
}

}  // namespace host
