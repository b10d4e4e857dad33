// Where the processor classes differ in real mode, as the identification
// probes and the instruction set see them.
#pragma once

#include <cstdint>

#include "sim/machine_config.h"

namespace sim::x86 {

// The classes of CpuClass, I8088 to Pentium.
constexpr unsigned kProcessorClassCount = 6;

// What a one-byte opcode is on a class, beside the opcode it runs as.
constexpr uint16_t kOpcodeUndefined = 0x100;    // INT 6 from the 80186 on
constexpr uint16_t kOpcodeNotModelled = 0x101;  // the class has it; the model stops

struct ProcessorClass {
    CpuClass cpu = CpuClass::I8088;
    // The 8086 family stores SP after decrementing it (PUSH SP); the 286 and
    // later store the value before the instruction.
    bool pushes_decremented_sp = true;
    // The 8086 and 8088 shift by the whole count in CL; from the 80186 on
    // the count is taken modulo 32.
    uint8_t shift_count_mask = 0xFF;
    // Shift group /6 (D0h-D3h) on the 8086 and 8088 is SETMO/SETMOC, which
    // sets the operand to all ones; from the 80186 on it shifts as SHL.
    bool has_setmo = false;
    // The 8086 and 8088's decimal adjusts: DAA and DAS compare AL with 9Fh
    // rather than 99h for their second step when AF was set, and AAA and
    // AAS adjust AL and AH apart. From the 80186 on (Intel's manuals; the
    // 286 as captured): AAA adds 106h to AX, AAS takes 6 from AX and 1 from
    // AH, and DAS's carry also takes the borrow of AL - 6.
    bool decimal_adjusts_as_8086 = false;
    // IDIV's quotient may be the most negative value (-128, -32768) from
    // the 80186 on; the 8086 and 8088 take a divide error.
    bool idiv_takes_most_negative = false;
    // Exceptions return to the instruction that raised them (the 80186
    // on); the 8086 and 8088 return after a divide error's instruction.
    bool exceptions_restart = false;
    // A word at offset FFFFh (or a far pointer past FFFCh) is interrupt 13
    // (12 for the stack on the 386 and later) from the 286 on; before it,
    // the offset wraps to 0.
    bool segment_limit_faults = false;
    // PUSH imm, IMUL imm, shifts by an immediate, PUSHA/POPA, ENTER/LEAVE,
    // BOUND, INS/OUTS: the 80186 on.
    bool has_80186_instructions = false;
    // The two-byte opcodes (0Fh ...): SGDT, SIDT, ...: the 286 on. On the
    // 8086 and 8088 0Fh is POP CS.
    bool has_80286_instructions = false;
    // Operand-size prefix 66h and the 32-bit forms: the 386 on.
    bool has_80386_instructions = false;
    // An encoding the class does not define is interrupt 6 from the 80186
    // on. On the 8086 and 8088 every byte decodes to something: what is
    // left undefined there is a form the model does not know, and it stops.
    bool undefined_opcode_traps = false;
    // F1h is a second LOCK prefix on the 8086 and 8088 (they decode one bit
    // less of F0h-F1h).
    bool f1_is_lock = false;
    // From the 386 on, LOCK before an instruction that cannot lock a memory
    // operand is undefined; earlier classes assert LOCK# and run it.
    bool checks_lock_target = false;
    // The longest instruction the class runs, prefixes included: the 286
    // refuses one past 10 bytes with interrupt 13. 0 for none: the 8086
    // family fetches prefixes for as long as they come, and the 386's
    // limit of 15 lies beyond the longest run of prefixes the model takes.
    uint8_t instruction_length_limit = 0;
    // The sixth byte SGDT stores in its 16-bit form: the 286 has a 24-bit
    // base and fills the byte with ones; the 386 and later store zero.
    uint8_t gdtr_sixth_byte = 0;
    // FLAGS bits that read as one whatever was written (bit 1 always; bits
    // 12-15 on the 8086 and 80186) and the bits a POPF can change (IOPL and
    // NT not on the 286 in real mode; AC from the 486 on).
    uint32_t flags_always_set = 0;
    uint32_t flags_writable = 0;

    // The one-byte opcode map: for each opcode, the opcode whose
    // instruction runs (itself, or on the 8086 and 8088, which decode one
    // bit less of 60h-6Fh and C0h, C1h, C8h, C9h, the one it aliases), or
    // kOpcodeUndefined or kOpcodeNotModelled. The prefixes never reach it.
    uint16_t opcode_runs_as[256] = {};
    // 0Fh: POP CS on the 8086 and 8088, the two-byte opcodes from the 286 on
    // (the 80186 leaves it undefined).
    bool pops_cs = false;
    // MOV's segment register field (8Ch, 8Eh): the register each value
    // names, -1 for none. The 8086 and 80186 decode two bits (4-7 alias
    // ES-DS), the 286 leaves 4-7 undefined, the 386 has FS and GS at 4, 5.
    int8_t segment_registers[8] = {};
    // MOV CS, r/m (8Eh /1): a far jump of a sort on the 8086 and 8088,
    // undefined from the 80186 on.
    bool loads_cs = false;
    // 8Fh, C6h and C7h are POP and MOV only with /0 from the 286 on; the
    // 8086 and 80186 run every /r as /0.
    bool checks_reg_of_pop_mov = false;
    // FF /7: the 8086 and 8088 run it as FF /6, PUSH.
    bool group_ff_7_pushes = false;
    // AAM 0: the 8086's microcode sets the flags of a zero result before
    // the divide error.
    bool aam_zero_sets_flags = false;
    // What SMSW reads in real mode with no coprocessor: the 286 reads ones
    // above bit 3.
    uint16_t real_mode_msw = 0;
};

const ProcessorClass& processor_class(CpuClass cpu);

}  // namespace sim::x86
