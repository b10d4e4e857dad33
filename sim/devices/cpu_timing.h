// Clock counts of the processor classes for the instruction sequences the
// PC services time: the division pair of the speed measurement, the loops
// around it, the no-operation delay loop and the short jump.
#pragma once

#include <cstdint>

#include "sim/machine_config.h"

namespace sim {

struct CpuTiming {
    // MOV AX, reg + DIV reg16 (DX:AX = 0000:AAAAh by 5555h).
    uint32_t division_pair_cycles = 0;
    // XOR DX, DX before the first pass.
    uint32_t division_setup_cycles = 0;
    // DEC reg8 + JZ (not taken) + JMP back, closing each pass but the last
    // (a full pass is too long for the 8086's short conditional jump) ...
    uint32_t pass_loop_cycles = 0;
    // ... and DEC reg8 + JZ (taken) closing the last.
    uint32_t last_pass_loop_cycles = 0;
    // JCXZ (not taken) before the first pass of the no-operation loop, or
    // (taken) instead of it when the count is 0.
    uint32_t nop_loop_entry_cycles = 0;
    uint32_t nop_loop_skip_cycles = 0;
    // Five NOPs + LOOP, taken after each pass but the last, not taken after it.
    uint32_t nop_pass_cycles = 0;
    uint32_t nop_last_pass_cycles = 0;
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
