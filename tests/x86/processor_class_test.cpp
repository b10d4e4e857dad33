// The identification probes on each processor class: PUSH SP, the shift by
// 32, SGDT's sixth byte and the alignment-check flag, as the real chips
// answer them.
#include <gtest/gtest.h>

#include "x86/processor_runner.h"

namespace {

using namespace sim::x86;
using sim::CpuClass;
using x86_test::run_code;

// PUSH SP; POP AX; MOV DX,SP; SUB AX,DX: 0 when the old SP was pushed.
const std::vector<uint8_t> kPushSp = {0x54, 0x58, 0x89, 0xE2, 0x29, 0xD0};
// MOV AX,1; MOV CL,32; SHL AX,CL
const std::vector<uint8_t> kShiftBy32 = {0xB8, 0x01, 0x00, 0xB1, 0x20, 0xD3, 0xE0};
// SGDT [0200h]
const std::vector<uint8_t> kSgdt = {0x0F, 0x01, 0x06, 0x00, 0x02};
// The 386's alignment-check probe, as the DOS build runs it: AL = 1 when
// EFLAGS bit 18 stays set.
const std::vector<uint8_t> kAlignmentFlag = {
    0x66, 0x89, 0xE2,                                // mov edx, esp
    0x66, 0x83, 0xE4, 0xFC,                          // and esp, -4
    0x66, 0x9C, 0x66, 0x58,                          // pushfd; pop eax
    0x66, 0x89, 0xC1,                                // mov ecx, eax
    0x66, 0x0D, 0x00, 0x00, 0x04, 0x00,              // or eax, 40000h
    0x66, 0x50, 0x66, 0x9D, 0x66, 0x9C, 0x66, 0x58,  // push eax; popfd; pushfd; pop eax
    0x66, 0x51, 0x66, 0x9D,                          // push ecx; popfd
    0x66, 0x89, 0xD4,                                // mov esp, edx
    0x66, 0xC1, 0xE8, 0x12, 0x24, 0x01,              // shr eax, 18; and al, 1
};

struct ClassCase {
    CpuClass cpu;
    bool push_sp_decremented;
    uint16_t shifted;
    int gdtr_sixth_byte;  // -1: SGDT is no instruction of the class
    int alignment_flag;   // -1: no 32-bit flags
};

class Probes : public ::testing::TestWithParam<ClassCase> {};

TEST_P(Probes, AnswerAsTheRealChip) {
    const ClassCase& c = GetParam();
    const x86_test::Run push = run_code(kPushSp, c.cpu);
    ASSERT_EQ(push.stop, StopReason::ProcessEnded);
    EXPECT_EQ(push.word(kAX) != 0, c.push_sp_decremented);

    const x86_test::Run shift = run_code(kShiftBy32, c.cpu);
    EXPECT_EQ(shift.word(kAX), c.shifted);

    if (c.gdtr_sixth_byte >= 0) {
        const x86_test::Run sgdt = run_code(kSgdt, c.cpu);
        ASSERT_EQ(sgdt.stop, StopReason::ProcessEnded);
        EXPECT_EQ(sgdt.byte_at(0x1000, 0x205), c.gdtr_sixth_byte);
    }
    if (c.alignment_flag >= 0) {
        const x86_test::Run flag = run_code(kAlignmentFlag, c.cpu);
        ASSERT_EQ(flag.stop, StopReason::ProcessEnded) << flag.cpu->fault().cause;
        EXPECT_EQ(flag.regs().byte(0), c.alignment_flag);
        EXPECT_EQ(flag.regs().flags & kFlagAC, 0u);  // written back as first read
    } else if (c.cpu != CpuClass::I8088) {
        // 66h is undefined before the 386: INT 6, through the BIOS's IRET
        // back to it (the 8086 runs it as JBE, 76h, instead).
        const x86_test::Run flag = run_code(kAlignmentFlag, c.cpu);
        EXPECT_EQ(flag.stop, StopReason::Fault);
        EXPECT_NE(flag.cpu->fault().cause.find("undefined opcode, 66 89"), std::string::npos)
            << flag.cpu->fault().cause;
    }
}

INSTANTIATE_TEST_SUITE_P(EachClass, Probes,
                         ::testing::Values(ClassCase{CpuClass::I8088, true, 0, -1, -1},
                                           ClassCase{CpuClass::I80188, true, 1, -1, -1},
                                           ClassCase{CpuClass::I286, false, 1, 0xFF, -1},
                                           ClassCase{CpuClass::I386, false, 1, 0x00, 0},
                                           ClassCase{CpuClass::I486, false, 1, 0x00, 1}));

// SGDT is undefined on the 80186: INT 6, whose handler on a PC is the
// BIOS's IRET back to it, for ever: a machine fault.
TEST(Probes, SgdtBeforeThe286IsAFault) {
    const x86_test::Run run = run_code(kSgdt, CpuClass::I80188);
    ASSERT_EQ(run.stop, StopReason::Fault);
    EXPECT_EQ(run.cpu->fault().offset, 0x100);
    EXPECT_NE(run.cpu->fault().cause.find("interrupt 06h (undefined opcode, 0F 01)"),
              std::string::npos)
        << run.cpu->fault().cause;
}

TEST(Flags, HighBitsOfFlagsPerClass) {
    // PUSHF; POP AX: bits 12-15 read as ones on the 8086 and 80186 only.
    const std::vector<uint8_t> code = {0x9C, 0x58};
    EXPECT_EQ(run_code(code, CpuClass::I8088).word(kAX) & 0xF000, 0xF000);
    EXPECT_EQ(run_code(code, CpuClass::I80188).word(kAX) & 0xF000, 0xF000);
    EXPECT_EQ(run_code(code, CpuClass::I286).word(kAX) & 0xF000, 0x0000);
    EXPECT_EQ(run_code(code, CpuClass::I386).word(kAX) & 0xF000, 0x0000);
}

}  // namespace
