#include "sim/x86/clock_counts.h"

namespace sim::x86 {

namespace {

constexpr unsigned kClassCount = 6;

// Columns: 8086/8088, 80186/80188, 80286, 80386, 80486, Pentium.
// The speed measurement's division pair (MOV AX, BX + DIV SI) comes out at
// 147, 40, 24, 25, 25 and 26 clocks; five NOPs and a taken LOOP at 32, 31,
// 23, 26, 12 and 8; DEC r8 and a taken JNZ at 19, 16, 9, 9 and 4.
struct Row {
    Clock kind;
    uint8_t clocks[kClassCount];
};

constexpr Row kRows[] = {
    {kClockMovRegReg, {2, 2, 2, 2, 1, 1}},
    {kClockMovRegImm, {4, 3, 2, 2, 1, 1}},
    {kClockLoad, {8, 12, 5, 4, 1, 1}},
    {kClockStore, {9, 12, 3, 2, 1, 1}},
    {kClockMovSreg, {2, 2, 2, 2, 3, 1}},
    {kClockAluRegReg, {3, 3, 2, 2, 1, 1}},
    {kClockAluRegImm, {4, 4, 3, 2, 1, 1}},
    {kClockAluRegMem, {9, 10, 7, 6, 2, 2}},
    {kClockAluMemReg, {16, 15, 7, 7, 3, 3}},
    {kClockIncDecReg, {3, 3, 2, 2, 1, 1}},
    {kClockPush, {11, 10, 3, 2, 1, 1}},
    {kClockPop, {8, 10, 5, 4, 1, 1}},
    {kClockPushf, {10, 9, 3, 4, 4, 4}},
    {kClockPopf, {8, 8, 5, 5, 9, 6}},
    {kClockJccTaken, {16, 13, 7, 7, 3, 1}},
    {kClockJccNotTaken, {4, 4, 3, 3, 1, 1}},
    {kClockJmpShort, {15, 14, 7, 8, 3, 1}},
    {kClockJmpFar, {15, 14, 11, 12, 17, 3}},
    {kClockCallNear, {19, 15, 7, 7, 3, 1}},
    {kClockCallFar, {28, 23, 13, 17, 18, 4}},
    {kClockRetNear, {16, 16, 11, 10, 5, 2}},
    {kClockRetFar, {26, 22, 15, 18, 13, 4}},
    {kClockLoopTaken, {17, 16, 8, 11, 7, 3}},
    {kClockLoopNotTaken, {5, 5, 4, 11, 6, 6}},
    {kClockInt, {51, 47, 23, 37, 30, 16}},
    {kClockIret, {32, 28, 17, 22, 15, 8}},
    {kClockFlagOp, {2, 2, 2, 2, 2, 2}},
    {kClockNop, {3, 3, 3, 3, 1, 1}},
    {kClockXchg, {4, 4, 3, 3, 3, 3}},
    {kClockLea, {2, 6, 3, 2, 1, 1}},
    {kClockLoadFarPointer, {16, 18, 7, 7, 6, 4}},
    {kClockShiftOne, {2, 2, 2, 3, 3, 1}},
    {kClockShiftBase, {8, 5, 5, 3, 3, 4}},
    {kClockShiftPerBit, {4, 1, 1, 0, 0, 0}},
    {kClockMul8, {77, 27, 13, 14, 13, 11}},
    {kClockMul16, {124, 36, 21, 22, 26, 11}},
    {kClockDiv8, {85, 29, 14, 14, 16, 17}},
    {kClockDiv16, {145, 38, 22, 23, 24, 25}},
    {kClockStringStep, {17, 8, 4, 4, 3, 1}},
    {kClockRepStart, {9, 8, 5, 7, 5, 4}},
    {kClockMisc, {4, 4, 3, 3, 2, 1}},
    {kClockDescriptorTable, {0, 0, 11, 9, 10, 4}},
    {kClockMulti, {36, 36, 17, 18, 11, 5}},
    {kClockLoadDirect, {10, 12, 5, 4, 1, 1}},
    {kClockStoreDirect, {10, 12, 3, 2, 1, 1}},
    {kClockPrefix, {2, 2, 0, 0, 1, 1}},
    {kClockSecondBusCycle, {4, 4, 0, 0, 0, 0}},
    {kClockIncDecReg16, {2, 3, 2, 2, 1, 1}},
    {kClockPopMemory, {17, 10, 5, 4, 1, 1}},
    {kClockPortShare, {6, 6, 4, 4, 4, 4}},
    {kClockStringStore, {10, 8, 4, 4, 3, 1}},
    {kClockStringLoad, {13, 8, 4, 4, 3, 1}},
    {kClockStringCompare, {22, 8, 4, 4, 3, 1}},
    {kClockStringScan, {15, 8, 4, 4, 3, 1}},
    {kClockXchgAx, {3, 4, 3, 3, 3, 3}},
    {kClockRetNearRelease, {20, 16, 11, 10, 5, 2}},
    {kClockCallIndirect, {16, 15, 7, 7, 3, 1}},
    {kClockCallIndirectMemory, {21, 27, 12, 11, 4, 2}},
    {kClockJmpIndirect, {11, 14, 7, 8, 3, 1}},
    {kClockJmpIndirectMemory, {18, 26, 12, 12, 4, 2}},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kClockKinds, "one row per instruction kind");

// The effective-address calculation, by the registers that make the
// address. The 8086 and 8088 compute it in the execution unit: a register
// alone 5 clocks, a direct address 6, BP+DI and BX+SI 7, BP+SI and BX+DI 8,
// 4 more with a displacement (a segment override's 2 clocks are the
// prefix's, kClockPrefix).
// The 80186 has an address adder of its own and its counts include the
// address; the 286 takes one clock more for base, index and displacement
// together, the 386 and 486 one more for any base and index pair.
enum AddressPart : uint8_t {
    kAddressRegister,          // [BX], [BP], [SI], [DI]
    kAddressDirect,            // [disp16]
    kAddressPairFast,          // [BP+DI], [BX+SI]
    kAddressPairSlow,          // [BP+SI], [BX+DI]
    kAddressDisplacement,      // + disp8 or disp16
    kAddressPairDisplacement,  // + disp with both registers
    kAddressParts
};
struct AddressRow {
    AddressPart part;
    uint8_t clocks[kClassCount];
};
constexpr AddressRow kAddressRows[] = {
    {kAddressRegister, {5, 0, 0, 0, 0, 0}},     {kAddressDirect, {6, 0, 0, 0, 0, 0}},
    {kAddressPairFast, {7, 0, 0, 1, 1, 0}},     {kAddressPairSlow, {8, 0, 0, 1, 1, 0}},
    {kAddressDisplacement, {4, 0, 0, 0, 0, 0}}, {kAddressPairDisplacement, {0, 0, 1, 0, 0, 0}},
};
static_assert(sizeof(kAddressRows) / sizeof(kAddressRows[0]) == kAddressParts,
              "one row per address part");

// The ModRM r/m field's registers: 0 [BX+SI], 1 [BX+DI], 2 [BP+SI],
// 3 [BP+DI], 4 [SI], 5 [DI], 6 [BP] (mod 0: direct), 7 [BX].
constexpr uint8_t kPairFormsBelow = 4;
constexpr uint8_t kFastPairs = 0x09;  // r/m 0 and 3, as bits
constexpr uint8_t kDirectRm = 6;
constexpr unsigned kModrmValues = 256;

struct Tables {
    uint8_t clocks[kClassCount][kClockKinds];
    uint8_t address[kClassCount][kModrmValues];
    Tables() : clocks(), address() {
        for (const Row& row : kRows) {
            for (unsigned cpu = 0; cpu < kClassCount; ++cpu)
                clocks[cpu][row.kind] = row.clocks[cpu];
        }
        uint8_t part[kClassCount][kAddressParts] = {};
        for (const AddressRow& row : kAddressRows) {
            for (unsigned cpu = 0; cpu < kClassCount; ++cpu) part[cpu][row.part] = row.clocks[cpu];
        }
        for (unsigned cpu = 0; cpu < kClassCount; ++cpu) {
            const uint8_t* p = part[cpu];
            for (unsigned modrm = 0; modrm < kModrmValues; ++modrm) {
                const unsigned mod = modrm >> 6;
                const unsigned rm = modrm & 7;
                if (mod == 3) continue;  // a register operand: no address
                unsigned total = 0;
                if (mod == 0 && rm == kDirectRm) {
                    total = p[kAddressDirect];
                } else if (rm < kPairFormsBelow) {
                    total = p[(kFastPairs >> rm) & 1 ? kAddressPairFast : kAddressPairSlow];
                    if (mod != 0) total += p[kAddressDisplacement] + p[kAddressPairDisplacement];
                } else {
                    total = p[kAddressRegister] + (mod != 0 ? p[kAddressDisplacement] : 0);
                }
                address[cpu][modrm] = static_cast<uint8_t>(total);
            }
        }
    }
};

const Tables& tables() {
    // A function-local static is built once, on first use, and stays until the program ends, so
    // the pointers clock_table() hands out remain valid.
    static const Tables built;
    return built;
}

unsigned class_index(CpuClass cpu) {
    const auto index = static_cast<unsigned>(cpu);
    // The class's numeric value is the column number, so the columns must follow the order of
    // CpuClass; a value of 6 or more takes the 8086 column.
    return index < kClassCount ? index : 0;
}

}  // namespace

const uint8_t* clock_table(CpuClass cpu) {
    return tables().clocks[class_index(cpu)];
}

const uint8_t* address_clock_table(CpuClass cpu) {
    return tables().address[class_index(cpu)];
}

uint32_t clock_count(CpuClass cpu, Clock kind) {
    return clock_table(cpu)[kind];
}

}  // namespace sim::x86
