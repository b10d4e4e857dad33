// The interrupts the processor raises itself, as the chips take them: the
// address each pushes (at the instruction or after it), the trap flag, the
// 286's segment overrun, the 8086's aliases of what later classes refuse,
// and DOS's answer to a divide error.
#include <gtest/gtest.h>

#include "x86/processor_runner.h"

namespace {

using namespace sim::x86;
using sim::CpuClass;
using x86_test::kCodeUnderTest;
using x86_test::run_code;
using x86_test::with_handler;

struct ExceptionCase {
    const char* name;
    CpuClass cpu;
    uint8_t number;             // the interrupt taken
    std::vector<uint8_t> code;  // run at kCodeUnderTest
    uint16_t pushed_offset;     // the return address the handler finds
};

void PrintTo(const ExceptionCase& c, std::ostream* out) {
    *out << c.name;
}

class Exceptions : public ::testing::TestWithParam<ExceptionCase> {};

TEST_P(Exceptions, EnterTheirVectorWithTheReturnAddressOfTheClass) {
    const ExceptionCase& c = GetParam();
    const x86_test::Run run = run_code(with_handler(c.number, c.code), c.cpu);
    ASSERT_EQ(run.stop, StopReason::ProcessEnded) << run.cpu->fault().cause;
    EXPECT_EQ(run.word(kBX), c.pushed_offset);
    EXPECT_EQ(run.word(kCX), 0x1000);
}

// XOR BX,BX; DIV BX: the DIV at 0112h, 2 bytes.
const std::vector<uint8_t> kDivideByZero = {0x31, 0xDB, 0xF7, 0xF3};
// PUSHF; POP AX; OR AH,1; PUSH AX; POPF: TF set from the next instruction
// on (6 bytes).
const std::vector<uint8_t> kSetTrapFlag = {0x9C, 0x58, 0x80, 0xCC, 0x01, 0x50, 0x9D};

std::vector<uint8_t> then(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Exceptions,
    ::testing::Values(
        // A divide error: the 8086 returns after the instruction, the 80186
        // and later to it.
        ExceptionCase{"divide_8086", CpuClass::I8088, 0, kDivideByZero, 0x0114},
        ExceptionCase{"divide_80188", CpuClass::I80188, 0, kDivideByZero, 0x0112},
        ExceptionCase{"divide_286", CpuClass::I286, 0, kDivideByZero, 0x0112},
        // AAM 0 divides by zero too.
        ExceptionCase{"aam_zero_8086", CpuClass::I8088, 0, {0xD4, 0x00}, 0x0112},
        ExceptionCase{"aam_zero_486", CpuClass::I486, 0, {0xD4, 0x00}, 0x0110},
        // BOUND out of range: INT 5 at the instruction. MOV BX,0200h; MOV
        // WORD [BX],1; MOV WORD [BX+2],2; MOV AX,3; BOUND AX,[BX] at 011Eh.
        ExceptionCase{"bound_80188",
                      CpuClass::I80188,
                      5,
                      {0xBB, 0x00, 0x02, 0xC7, 0x07, 0x01, 0x00, 0xC7, 0x47, 0x02, 0x02, 0x00, 0xB8,
                       0x03, 0x00, 0x62, 0x07},
                      0x011F},
        // An undefined opcode from the 80186 on: INT 6 at it (FE /2).
        ExceptionCase{"undefined_fe_80188", CpuClass::I80188, 6, {0xFE, 0xD0}, 0x0110},
        // F1h: undefined on the 286, the 386's ICEBP (INT 1 after it).
        ExceptionCase{"f1_286", CpuClass::I286, 6, {0xF1}, 0x0110},
        ExceptionCase{"icebp_386", CpuClass::I386, 1, {0xF1}, 0x0111},
        // The trap flag: INT 1 after the first instruction that starts with
        // TF set (the NOP at 0117h), not after the POPF that set it.
        ExceptionCase{"trap_8086", CpuClass::I8088, 1, then(kSetTrapFlag, {0x90}), 0x0118},
        ExceptionCase{"trap_486", CpuClass::I486, 1, then(kSetTrapFlag, {0x90}), 0x0118},
        // A load of SS holds the trap off for one instruction: MOV DX,SS
        // first, then after the flags MOV SS,DX (0119h) and the NOP (011Bh).
        ExceptionCase{"trap_held_by_mov_ss", CpuClass::I286, 1,
                      then(then({0x8C, 0xD2}, kSetTrapFlag), {0x8E, 0xD2, 0x90}), 0x011C},
        // A word at offset FFFFh: interrupt 13 at the instruction from the
        // 286 on. MOV BX,FFFFh; MOV AX,[BX] (0113h).
        ExceptionCase{
            "word_at_ffff_286", CpuClass::I286, 13, {0xBB, 0xFF, 0xFF, 0x8B, 0x07}, 0x0113},
        ExceptionCase{
            "word_at_ffff_486", CpuClass::I486, 13, {0xBB, 0xFF, 0xFF, 0x8B, 0x07}, 0x0113},
        // A far pointer past FFFCh: LES AX,[BX] with BX = FFFEh.
        ExceptionCase{
            "far_pointer_at_fffe_286", CpuClass::I286, 13, {0xBB, 0xFE, 0xFF, 0xC4, 0x07}, 0x0113},
        // The stack's word at FFFFh: interrupt 13 on the 286 (as captured),
        // 12 on the 386. MOV DX,SP; MOV SP,FFFFh; POP AX (0115h).
        ExceptionCase{
            "pop_at_ffff_286", CpuClass::I286, 13, {0x89, 0xE2, 0xBC, 0xFF, 0xFF, 0x58}, 0x0115},
        ExceptionCase{
            "pop_at_ffff_386", CpuClass::I386, 12, {0x89, 0xE2, 0xBC, 0xFF, 0xFF, 0x58}, 0x0115}),
    [](const ::testing::TestParamInfo<ExceptionCase>& info) { return info.param.name; });

// The 8086 and 8088 run 60h-6Fh as 70h-7Fh, C0h/C1h/C8h/C9h as the returns
// C2h/C3h/CAh/CBh, FF /7 as PUSH and F1h as LOCK.
TEST(Aliases8086, RunAsTheInstructionsTheyAlias) {
    // MOV AX,1; CMP AX,1; 64h 02 (JE +2 as 74h); MOV AL,5 (skipped); INC AX
    const x86_test::Run jump =
        run_code({0xB8, 0x01, 0x00, 0x3D, 0x01, 0x00, 0x64, 0x02, 0xB0, 0x05, 0x40});
    ASSERT_EQ(jump.stop, StopReason::ProcessEnded) << jump.cpu->fault().cause;
    EXPECT_EQ(jump.word(kAX), 2);
    // CALL +3; JMP +3; (sub:) MOV AX,7; C1h (RET as C3h); MOV BX,AX
    const x86_test::Run ret =
        run_code({0xE8, 0x02, 0x00, 0xEB, 0x04, 0xB8, 0x07, 0x00, 0xC1, 0x89, 0xC3});
    ASSERT_EQ(ret.stop, StopReason::ProcessEnded) << ret.cpu->fault().cause;
    EXPECT_EQ(ret.word(kBX), 7);
    // MOV AX,1234h; FF /7 AX (PUSH AX); POP DX; F1h INC DX (LOCK INC DX)
    const x86_test::Run push = run_code({0xB8, 0x34, 0x12, 0xFF, 0xF8, 0x5A, 0xF1, 0x42});
    ASSERT_EQ(push.stop, StopReason::ProcessEnded) << push.cpu->fault().cause;
    EXPECT_EQ(push.word(kDX), 0x1235);
}

// DOS's divide-error handler: "Divide overflow" on the console and the
// program ended with return code 0, on every class (the later classes
// return to the instruction, but DOS does not return).
TEST(DivideError, DosSaysDivideOverflowAndEndsTheProgram) {
    for (const CpuClass cpu : {CpuClass::I8088, CpuClass::I286, CpuClass::I486}) {
        const x86_test::Run run =
            run_code({0x31, 0xDB, 0xF7, 0xF3, 0xB8, 0x05, 0x4C, 0xCD, 0x21}, cpu, false);
        ASSERT_EQ(run.stop, StopReason::ProcessEnded) << run.cpu->fault().cause;
        EXPECT_EQ(run.pc->dos.standard_output, "\r\nDivide overflow\r\n");
        EXPECT_EQ(run.pc->dos.exit_code, 0) << "not the program's own AL=05h";
    }
}

// An exception whose own pushes overrun the stack segment: the 286 shuts
// down. TF set, then MOV SP,1: the trap's first push is at offset FFFFh.
TEST(SegmentOverrun, AnExceptionWithNoStackShutsTheProcessorDown) {
    const x86_test::Run run = run_code(then(kSetTrapFlag, {0xBC, 0x01, 0x00}), CpuClass::I286);
    ASSERT_EQ(run.stop, StopReason::Fault);
    EXPECT_EQ(run.cpu->fault().cause,
              "interrupt 01h with SP at the end of the stack segment: the processor shuts down");
}

// An exception that returns to its instruction through the BIOS's bare
// IRET would run the instruction for ever: a machine fault, reported there.
TEST(UndefinedOpcode, ThroughTheBiosIretIsAMachineFault) {
    const x86_test::Run run = run_code({0x90, 0xFE, 0xD0}, CpuClass::I286);
    ASSERT_EQ(run.stop, StopReason::Fault);
    EXPECT_EQ(run.cpu->fault().offset, 0x0101);
    EXPECT_EQ(run.cpu->fault().cause,
              "interrupt 06h (undefined opcode, FE D0) returns to the instruction through a bare "
              "IRET: it would run for ever");
}

}  // namespace
