#include "sim/devices/cpu_timing.h"

#include "sim/x86/clock_counts.h"

namespace sim {

namespace {

constexpr unsigned kClassCount = 6;

// What the timed sequences and the service call cost beyond the
// instructions' own clocks; the sequences themselves are summed from the
// interpreter's clock table, so that the host build and a program run by
// the interpreter spend the same clocks on the same instructions.
struct Extra {
    uint32_t service_call;
    uint32_t memory_access;
    uint32_t probe;
};
constexpr Extra kExtras[kClassCount] = {
    {120, 10, 40},  // 8086/8088
    {100, 9, 36},   // 80186/80188
    {80, 5, 24},    // 80286
    {80, 4, 24},    // 80386
    {50, 1, 12},    // 80486
    {40, 1, 10},    // Pentium
};

CpuTiming build_timing(CpuClass cpu, const Extra& extra) {
    using namespace x86;
    CpuTiming timing;
    timing.division_pair_cycles = clock_count(cpu, kClockMovRegReg) + clock_count(cpu, kClockDiv16);
    timing.short_jump_cycles = clock_count(cpu, kClockJmpShort);
    timing.service_call_cycles = extra.service_call;
    timing.memory_access_cycles = extra.memory_access;
    timing.probe_cycles = extra.probe;
    timing.port_instruction_cycles = clock_count(cpu, kClockPortShare);
    return timing;
}

struct Timings {
    CpuTiming per_class[kClassCount];
    Timings() {
        for (unsigned index = 0; index < kClassCount; ++index) {
            per_class[index] = build_timing(static_cast<CpuClass>(index), kExtras[index]);
        }
    }
};

}  // namespace

const CpuTiming& cpu_timing(CpuClass cpu) {
    static const Timings timings;
    const auto index = static_cast<unsigned>(cpu);
    return timings.per_class[index < kClassCount ? index : 0];
}

}  // namespace sim
