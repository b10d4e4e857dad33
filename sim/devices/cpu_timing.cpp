#include "sim/devices/cpu_timing.h"

namespace sim {

namespace {
// Per class: the 8088's DIV r16 takes 144-162 clocks (147 with the MOV for
// these operands), the 80188's 38, the 286's 22, the 386's and 486's 22-24;
// the loop and jump counts are those of the Intel manuals for taken branches.
constexpr CpuTiming kTimings[] = {
    // pair, pass loop, nop pass, jump, service, memory, probe, port instruction
    {147, 19, 32, 15, 120, 10, 40, 12},  // 8086/8088
    {40, 16, 31, 14, 100, 9, 36, 10},    // 80186/80188
    {24, 9, 23, 7, 80, 5, 24, 6},        // 80286
    {25, 9, 26, 8, 80, 4, 24, 4},        // 80386
    {25, 4, 12, 3, 50, 1, 12, 4},        // 80486
    // The Pentium's DIV r16 takes 25 clocks and the MOV before it one more
    // (DIV pairs with nothing); DEC and JNZ pair, the NOPs pair two by two.
    {26, 1, 8, 1, 40, 1, 10, 4},  // Pentium
};
}  // namespace

const CpuTiming& cpu_timing(CpuClass cpu) {
    const auto index = static_cast<unsigned>(cpu);
    return kTimings[index < sizeof(kTimings) / sizeof(kTimings[0]) ? index : 0];
}

}  // namespace sim
