// Processor clocks per instruction, per processor class: what the
// interpreter charges the virtual clock for each instruction it runs, and
// what the host build's timed sequences (sim/devices/cpu_timing) are made of,
// so that both builds spend the same time on the same instructions.
//
// Counts are the Intel manuals' for the common operand forms, the 8086's
// for the 8086 class: the effective-address calculation (by addressing
// mode, address_clock_table) and a word's second bus cycle (on the 8088's
// byte-wide bus, or at an odd address) are charged apart, where the
// instruction computes its address and moves its words. The machine
// charges every IN and OUT its bus cycles and the processor's share
// (kClockPortShare, through CpuTiming::port_instruction_cycles) on the
// access itself.
#pragma once

#include <cstdint>

#include "sim/machine_config.h"

namespace sim::x86 {

enum Clock : uint8_t {
    kClockMovRegReg,
    kClockMovRegImm,
    kClockLoad,       // MOV reg, mem
    kClockStore,      // MOV mem, reg / imm
    kClockMovSreg,    // MOV sreg, reg or reg, sreg
    kClockAluRegReg,  // ADD..CMP, TEST reg, reg
    kClockAluRegImm,
    kClockAluRegMem,  // the memory operand a source
    kClockAluMemReg,  // read-modify-write of memory
    kClockIncDecReg,
    kClockPush,
    kClockPop,
    kClockPushf,
    kClockPopf,
    kClockJccTaken,
    kClockJccNotTaken,
    kClockJmpShort,  // also JMP near: the prefetch queue is flushed either way
    kClockJmpFar,
    kClockCallNear,
    kClockCallFar,
    kClockRetNear,
    kClockRetFar,
    kClockLoopTaken,
    kClockLoopNotTaken,
    kClockInt,
    kClockIret,
    kClockFlagOp,  // CLC, STC, CMC, CLD, STD, CLI, STI
    kClockNop,
    kClockXchg,
    kClockLea,
    kClockLoadFarPointer,  // LDS, LES
    kClockShiftOne,
    kClockShiftBase,    // shift or rotate by CL or an immediate count
    kClockShiftPerBit,  // ... and per bit of the count (8086 to 286)
    kClockMul8,
    kClockMul16,
    kClockDiv8,
    kClockDiv16,       // DIV r16
    kClockStringStep,  // one element of MOVS, STOS, LODS, CMPS, SCAS
    kClockRepStart,
    kClockMisc,             // CBW, CWD, LAHF, SAHF, XLAT, the decimal adjusts, ...
    kClockDescriptorTable,  // SGDT, SIDT
    kClockMulti,            // PUSHA, POPA, ENTER, LEAVE, BOUND
    kClockLoadDirect,       // MOV AL/AX, [disp16] (A0h, A1h): the address is the operand
    kClockStoreDirect,      // MOV [disp16], AL/AX (A2h, A3h)
    kClockPrefix,           // each prefix byte: segment override, LOCK, REP
    // A word the bus moves in two cycles: every word on the 8088's and
    // 80188's byte-wide bus, a word at an odd address on the 8086's and
    // 80186's. Charged by the processor per transfer (and only there).
    kClockSecondBusCycle,
    kClockIncDecReg16,  // INC, DEC r16 in their one-byte forms (40h-4Fh)
    kClockPopMemory,    // POP r/m16 (8Fh) to memory
    // What an IN or OUT costs the processor beyond its I/O bus cycle (the
    // machine's bus_access_ps): IN AL, imm8 is 10 clocks on the 8086, 4 of
    // them the bus cycle; 5 and 3 on the 286 for IN and OUT, 2 of them the
    // bus cycle, 4 with the operand fetch. The machine charges it once per
    // instruction (CpuTiming::port_instruction_cycles).
    kClockPortShare,
    // One element of STOS, LODS, CMPS, SCAS, where the 8086's counts differ
    // from MOVS's (kClockStringStep); the later classes' are MOVS's.
    kClockStringStore,
    kClockStringLoad,
    kClockStringCompare,
    kClockStringScan,
    kClockXchgAx,          // XCHG AX, r16 (91h-97h)
    kClockRetNearRelease,  // RET imm16 (C2h)
    // CALL and JMP near through a register or memory (FF /2, FF /4).
    kClockCallIndirect,
    kClockCallIndirectMemory,
    kClockJmpIndirect,
    kClockJmpIndirectMemory,
    kClockKinds
};

// The clocks of instruction kind `kind` on processor class `cpu`.
uint32_t clock_count(CpuClass cpu, Clock kind);

// All kinds of one class at once, for the interpreter's inner loop.
const uint8_t* clock_table(CpuClass cpu);

// The effective-address clocks of class `cpu` for each ModRM byte (0 for
// the register forms, mod 3).
const uint8_t* address_clock_table(CpuClass cpu);

}  // namespace sim::x86
