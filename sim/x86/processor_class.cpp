#include "sim/x86/processor_class.h"

#include "sim/x86/registers.h"

namespace sim::x86 {

namespace {

constexpr uint32_t kFlagReservedOne = 0x0002;
constexpr uint32_t kFlagsHigh8086 = 0xF000;  // read as ones on the 8086 and 80186
constexpr uint32_t kFlagsBasic =
    kArithmeticFlags | kFlagTF | kFlagIF | kFlagDF;  // the 8086's nine flags
constexpr uint32_t kFlagId = 0x200000;               // CPUID present (Pentium)

ProcessorClass make(CpuClass cpu) {
    ProcessorClass p;
    p.cpu = cpu;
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
    p.gdtr_sixth_byte = i286 && !i386 ? 0xFF : 0x00;
    p.flags_always_set = kFlagReservedOne | (i286 ? 0 : kFlagsHigh8086);
    p.flags_writable = kFlagsBasic;
    if (i386) p.flags_writable |= kFlagIOPL | kFlagNT;
    if (i486) p.flags_writable |= kFlagAC;
    if (cpu == CpuClass::Pentium) p.flags_writable |= kFlagId;
    return p;
}

struct Classes {
    ProcessorClass all[6];
    Classes() {
        for (unsigned i = 0; i < 6; ++i) all[i] = make(static_cast<CpuClass>(i));
    }
};

}  // namespace

const ProcessorClass& processor_class(CpuClass cpu) {
    static const Classes classes;
    const auto index = static_cast<unsigned>(cpu);
    return classes.all[index < 6 ? index : 0];
}

}  // namespace sim::x86
