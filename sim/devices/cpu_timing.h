// Clock counts of the processor classes for the instruction sequences the
// PC services time: the division pair of the speed measurement and the
// short jump (the firmware gate sums the timed loops instruction by
// instruction, with the byte-wide bus's fetch waits), the service call, a
// memory access, a probe and a port instruction.
#pragma once

#include <cstdint>

#include "sim/machine_config.h"

namespace sim {

struct CpuTiming {
    // MOV AX, reg + DIV reg16 (DX:AX = 0000:AAAAh by 5555h).
    uint32_t division_pair_cycles = 0;
    // JMP SHORT to the next instruction (the prefetch queue is flushed).
    uint32_t short_jump_cycles = 0;
    // INT n + IRET around a firmware service, plus its entry code.
    uint32_t service_call_cycles = 0;
    // A MOV between a register and memory through a segment register.
    uint32_t memory_access_cycles = 0;
    // A handful of instructions, as each processor probe is.
    uint32_t probe_cycles = 0;
    // What an IN or OUT costs the processor beyond the I/O bus cycle itself
    // (the clock table's kClockPortShare), once per instruction: a word's
    // second bus cycle, where there is one, costs the bus cycle alone.
    uint32_t port_instruction_cycles = 0;
};

const CpuTiming& cpu_timing(CpuClass cpu);

}  // namespace sim
