/*
 * Turns a cost table written with one row per instruction kind into one array of costs per
 * processor class, so that a caller can take a class's pointer once and index it by kind. Each row
 * names its kind, so rows may stand in any order, but every kind needs exactly one: a kind with no
 * row would cost 0 clocks. The arrays are filled on the first lookup and only read after that.
 */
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
    // The largest count in the table is 145, so a byte is enough; a count above 255 would not
    // compile inside the braces of kRows.
    uint8_t clocks[kClassCount];
};

constexpr Row kRows[] = {
    {kClockMovRegReg, {2, 2, 2, 2, 1, 1}},
    {kClockMovRegImm, {4, 3, 2, 2, 1, 1}},
    {kClockLoad, {12, 12, 5, 4, 1, 1}},
    {kClockStore, {13, 12, 3, 2, 1, 1}},
    {kClockMovSreg, {2, 2, 2, 2, 3, 1}},
    {kClockAluRegReg, {3, 3, 2, 2, 1, 1}},
    {kClockAluRegImm, {4, 4, 3, 2, 1, 1}},
    {kClockAluRegMem, {13, 10, 7, 6, 2, 2}},
    {kClockAluMemReg, {24, 15, 7, 7, 3, 3}},
    {kClockIncDecReg, {3, 3, 2, 2, 1, 1}},
    {kClockPush, {15, 10, 3, 2, 1, 1}},
    {kClockPop, {12, 10, 5, 4, 1, 1}},
    {kClockPushf, {14, 9, 3, 4, 4, 4}},
    {kClockPopf, {12, 8, 5, 5, 9, 6}},
    {kClockJccTaken, {16, 13, 7, 7, 3, 1}},
    {kClockJccNotTaken, {4, 4, 3, 3, 1, 1}},
    {kClockJmpShort, {15, 14, 7, 8, 3, 1}},
    {kClockJmpFar, {15, 14, 11, 12, 17, 3}},
    {kClockCallNear, {23, 15, 7, 7, 3, 1}},
    {kClockCallFar, {36, 23, 13, 17, 18, 4}},
    {kClockRetNear, {20, 16, 11, 10, 5, 2}},
    {kClockRetFar, {34, 22, 15, 18, 13, 4}},
    {kClockLoopTaken, {17, 16, 8, 11, 7, 3}},
    {kClockLoopNotTaken, {5, 5, 4, 11, 6, 6}},
    {kClockInt, {71, 47, 23, 37, 30, 16}},
    {kClockIret, {44, 28, 17, 22, 15, 8}},
    {kClockFlagOp, {2, 2, 2, 2, 2, 2}},
    {kClockNop, {3, 3, 3, 3, 1, 1}},
    {kClockXchg, {4, 4, 3, 3, 3, 3}},
    {kClockLea, {2, 6, 3, 2, 1, 1}},
    {kClockLoadFarPointer, {24, 18, 7, 7, 6, 4}},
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
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kClockKinds, "one row per instruction kind");

struct Tables {
    uint8_t clocks[kClassCount][kClockKinds];
    Tables() : clocks() {
        for (const Row& row : kRows) {
            for (unsigned cpu = 0; cpu < kClassCount; ++cpu)
                clocks[cpu][row.kind] = row.clocks[cpu];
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

uint32_t clock_count(CpuClass cpu, Clock kind) {
    return clock_table(cpu)[kind];
}

}  // namespace sim::x86
