/*
 * Builds one table of real-mode traits, an entry per processor class, and hands entries out by
 * const reference. The builder turns the class into cumulative generation tests, sets the traits
 * from them, then fills the opcode map as an identity map whose exceptions overwrite it. The whole
 * table is built on the first lookup and shared by every later one.
 */
#include "sim/x86/processor_class.h"

#include "sim/x86/registers.h"

namespace sim::x86 {

namespace {

constexpr uint32_t kFlagReservedOne = 0x0002;
constexpr uint32_t kFlagsHigh8086 = 0xF000;  // read as ones on the 8086 and 80186
constexpr uint32_t kFlagsBasic =
    kArithmeticFlags | kFlagTF | kFlagIF | kFlagDF;  // the 8086's nine flags
constexpr uint32_t kFlagId = 0x200000;               // CPUID present (Pentium)
constexpr uint8_t k286MaxInstructionBytes = 10;

ProcessorClass make(CpuClass cpu) {
    ProcessorClass p;
    p.cpu = cpu;
    // Each test narrows the one before, so a flag means that class or a later one: an I80188 sets
    // only i186, a Pentium sets all four.
    const bool i186 = cpu != CpuClass::I8088;
    const bool i286 = i186 && cpu != CpuClass::I80188;
    const bool i386 = i286 && cpu != CpuClass::I286;
    const bool i486 = i386 && cpu != CpuClass::I386;
    p.pushes_decremented_sp = !i286;
    p.shift_count_mask = i186 ? 0x1F : 0xFF;
    p.has_setmo = !i186;
    p.exceptions_restart = i186;
    p.segment_limit_faults = i286;
    p.decimal_adjusts_as_8086 = !i186;
    p.idiv_takes_most_negative = i186;
    p.has_80186_instructions = i186;
    p.has_80286_instructions = i286;
    p.has_80386_instructions = i386;
    p.undefined_opcode_traps = i186;
    p.f1_is_lock = !i186;
    p.checks_lock_target = i386;
    p.instruction_length_limit = i286 && !i386 ? k286MaxInstructionBytes : 0;
    p.gdtr_sixth_byte = i286 && !i386 ? 0xFF : 0x00;
    p.flags_always_set = kFlagReservedOne | (i286 ? 0 : kFlagsHigh8086);
    p.flags_writable = kFlagsBasic;
    if (i386) p.flags_writable |= kFlagIOPL | kFlagNT;
    if (i486) p.flags_writable |= kFlagAC;
    if (cpu == CpuClass::Pentium) p.flags_writable |= kFlagId;

    for (unsigned op = 0; op < 256; ++op) p.opcode_runs_as[op] = static_cast<uint16_t>(op);
    if (i186) {
        // 63h is ARPL from the 286 on (protected mode only: undefined in
        // real mode); 64h, 65h and 67h the 386's FS, GS and address size.
        for (unsigned op = 0x63; op <= 0x67; ++op) p.opcode_runs_as[op] = kOpcodeUndefined;
        // Must come after the loop above, which has just marked these bytes undefined; 63h stays
        // undefined here too.
        if (i386) {
            p.opcode_runs_as[0x64] = kOpcodeNotModelled;
            p.opcode_runs_as[0x65] = kOpcodeNotModelled;
            p.opcode_runs_as[0x66] = 0x66;
            p.opcode_runs_as[0x67] = kOpcodeNotModelled;
        }
        if (!i286) p.opcode_runs_as[0x0F] = kOpcodeUndefined;
        // F1h: the 386's ICEBP; the 8086's alias of LOCK is a prefix.
        if (!i386) p.opcode_runs_as[0xF1] = kOpcodeUndefined;
    } else {
        // Setting bit 4 gives the alias, so 65h runs as 75h; below, setting bit 1 turns C8h into
        // CAh.
        for (unsigned op = 0x60; op <= 0x6F; ++op)
            p.opcode_runs_as[op] = static_cast<uint16_t>(op | 0x10);
        for (unsigned op : {0xC0u, 0xC1u, 0xC8u, 0xC9u})
            p.opcode_runs_as[op] = static_cast<uint16_t>(op | 0x02);
    }
    p.pops_cs = !i186;
    for (unsigned reg = 0; reg < 8; ++reg) {
        int8_t sreg = static_cast<int8_t>(reg & 3);
        // For reg 6 the 80188 keeps 6 & 3 = 2 (SS), while the 286 and later get -1; reg 4 is -1 on
        // the 286 but stays 4 from the 386 on.
        if (i286 && reg >= 4) sreg = i386 && reg < 6 ? static_cast<int8_t>(reg) : -1;
        p.segment_registers[reg] = sreg;
    }
    p.loads_cs = !i186;
    p.checks_reg_of_pop_mov = i286;
    p.group_ff_7_pushes = !i186;
    p.aam_zero_sets_flags = !i186;
    p.real_mode_msw = cpu == CpuClass::I286 ? 0xFFF0 : 0x0010;
    return p;
}

struct Classes {
    ProcessorClass all[kProcessorClassCount];
    Classes() {
        // An entry's index is its enumerator's value, which the lookup relies on.
        for (unsigned i = 0; i < kProcessorClassCount; ++i) all[i] = make(static_cast<CpuClass>(i));
    }
};

}  // namespace

const ProcessorClass& processor_class(CpuClass cpu) {
    static const Classes classes;
    const auto index = static_cast<unsigned>(cpu);
    // A value outside the table yields entry 0 rather than a read past the array.
    return classes.all[index < kProcessorClassCount ? index : 0];
}

}  // namespace sim::x86
