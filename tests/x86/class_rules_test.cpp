// Where the processor classes part ways on the same bytes, as the captures
// from real chips show them (tests/x86/vectors) and Intel's manuals give
// them for the classes that have no captures: one small program per case,
// run on one class, and the register and flags it leaves.
#include <gtest/gtest.h>

#include "x86/processor_runner.h"

namespace {

using namespace sim::x86;
using sim::CpuClass;
using x86_test::kCodeUnderTest;
using x86_test::run_code;
using x86_test::with_handler;

struct ClassRuleCase {
    const char* name;
    CpuClass cpu;
    std::vector<uint8_t> code;
    Reg16 reg;
    uint16_t value;
    uint32_t flags_set;    // these flags are set afterwards
    uint32_t flags_clear;  // and these clear
};

void PrintTo(const ClassRuleCase& c, std::ostream* out) {
    *out << c.name;
}

class ClassRules : public ::testing::TestWithParam<ClassRuleCase> {};

TEST_P(ClassRules, LeaveTheRegisterAndFlagsOfTheClass) {
    const ClassRuleCase& c = GetParam();
    const x86_test::Run run = run_code(c.code, c.cpu);
    ASSERT_EQ(run.stop, StopReason::ProcessEnded) << run.cpu->fault().cause;
    EXPECT_EQ(run.word(c.reg), c.value);
    EXPECT_EQ(run.regs().flags & c.flags_set, c.flags_set);
    EXPECT_EQ(run.regs().flags & c.flags_clear, 0u);
}

// PUSH SP in its ModRM form (FF /6 with register SP); POP AX; MOV DX,SP;
// SUB AX,DX: -2 when the decremented SP was pushed.
const std::vector<uint8_t> kPushSpModrm = {0xFF, 0xF4, 0x58, 0x89, 0xE2, 0x29, 0xD0};

INSTANTIATE_TEST_SUITE_P(
    Table, ClassRules,
    ::testing::Values(
        // The 8086 pushes SP after the decrement in either encoding.
        ClassRuleCase{"push_sp_modrm_8086", CpuClass::I8088, kPushSpModrm, kAX, 0xFFFE, 0, 0},
        ClassRuleCase{"push_sp_modrm_286", CpuClass::I286, kPushSpModrm, kAX, 0x0000, 0, 0},
        // MOV AX,1234h; D1 /6 AX: SETMO on the 8086, SHL (SAL) from the 80186 on.
        ClassRuleCase{"setmo_8086",
                      CpuClass::I8088,
                      {0xB8, 0x34, 0x12, 0xD1, 0xF0},
                      kAX,
                      0xFFFF,
                      kFlagSF | kFlagPF,
                      kFlagCF | kFlagZF | kFlagOF},
        ClassRuleCase{
            "sal_80188", CpuClass::I80188, {0xB8, 0x34, 0x12, 0xD1, 0xF0}, kAX, 0x2468, 0, kFlagCF},
        // MOV AX,1234h; MOV CL,0; D3 /6 AX: SETMOC with CL 0 leaves AX.
        ClassRuleCase{"setmoc_cl_zero_8086",
                      CpuClass::I8088,
                      {0xB8, 0x34, 0x12, 0xB1, 0x00, 0xD3, 0xF0},
                      kAX,
                      0x1234,
                      0,
                      0},
        // MOV AH,10h; SAHF (AF set); MOV AL,9Ah; DAA: the 8086 compares with
        // 9Fh after an AF step and leaves A0h, the 286 carries to 00h.
        ClassRuleCase{"daa_af_limit_8086",
                      CpuClass::I8088,
                      {0xB4, 0x10, 0x9E, 0xB0, 0x9A, 0x27},
                      kAX,
                      0x10A0,
                      kFlagAF,
                      kFlagCF},
        ClassRuleCase{"daa_af_limit_286",
                      CpuClass::I286,
                      {0xB4, 0x10, 0x9E, 0xB0, 0x9A, 0x27},
                      kAX,
                      0x1000,
                      kFlagAF | kFlagCF | kFlagZF,
                      0},
        // The same for DAS: 94h on the 8086, 34h with a borrow on the 286.
        ClassRuleCase{"das_af_limit_8086",
                      CpuClass::I8088,
                      {0xB4, 0x10, 0x9E, 0xB0, 0x9A, 0x2F},
                      kAX,
                      0x1094,
                      kFlagAF,
                      kFlagCF},
        ClassRuleCase{"das_af_limit_286",
                      CpuClass::I286,
                      {0xB4, 0x10, 0x9E, 0xB0, 0x9A, 0x2F},
                      kAX,
                      0x1034,
                      kFlagAF | kFlagCF,
                      0},
        // MOV AH,10h; SAHF; MOV AL,03h; DAS: AL - 6 borrows; only the 286 and
        // later carry it.
        ClassRuleCase{"das_borrow_8086",
                      CpuClass::I8088,
                      {0xB4, 0x10, 0x9E, 0xB0, 0x03, 0x2F},
                      kAX,
                      0x10FD,
                      kFlagAF,
                      kFlagCF},
        ClassRuleCase{"das_borrow_486",
                      CpuClass::I486,
                      {0xB4, 0x10, 0x9E, 0xB0, 0x03, 0x2F},
                      kAX,
                      0x10FD,
                      kFlagAF | kFlagCF,
                      0},
        // MOV AX,00FAh; AAA: the 8086 adds 6 to AL alone (AX 0100h), the 286
        // adds 106h to AX (0200h).
        ClassRuleCase{
            "aaa_8086", CpuClass::I8088, {0xB8, 0xFA, 0x00, 0x37}, kAX, 0x0100, kFlagCF, 0},
        ClassRuleCase{"aaa_286", CpuClass::I286, {0xB8, 0xFA, 0x00, 0x37}, kAX, 0x0200, kFlagCF, 0},
        // MOV AX,0512h; SUB AL,0Fh (AL 03h, AF); AAS: the 8086 leaves 040Dh,
        // the 286 borrows from AH as well (030Dh).
        ClassRuleCase{"aas_8086",
                      CpuClass::I8088,
                      {0xB8, 0x12, 0x05, 0x2C, 0x0F, 0x3F},
                      kAX,
                      0x040D,
                      kFlagCF | kFlagAF,
                      0},
        ClassRuleCase{"aas_286",
                      CpuClass::I286,
                      {0xB8, 0x12, 0x05, 0x2C, 0x0F, 0x3F},
                      kAX,
                      0x030D,
                      kFlagCF | kFlagAF,
                      0},
        // MOV AX,FF80h; MOV BL,1; IDIV BL: -128 is a quotient from the 80186 on.
        ClassRuleCase{"idiv_byte_most_negative_286",
                      CpuClass::I286,
                      {0xB8, 0x80, 0xFF, 0xB3, 0x01, 0xF6, 0xFB},
                      kAX,
                      0x0080,
                      0,
                      0},
        // MOV DX,FFFFh; MOV AX,8000h; MOV BX,1; IDIV BX: and -32768.
        ClassRuleCase{"idiv_word_most_negative_80188",
                      CpuClass::I80188,
                      {0xBA, 0xFF, 0xFF, 0xB8, 0x00, 0x80, 0xBB, 0x01, 0x00, 0xF7, 0xFB},
                      kAX,
                      0x8000,
                      0,
                      0},
        // MOV AX,1234h; MOV sreg 4,AX (8E E0); MOV BX,ES: the 8086 decodes two
        // bits of the register field (ES), the 386 writes FS.
        ClassRuleCase{"mov_sreg_4_is_es_8086",
                      CpuClass::I8088,
                      {0xB8, 0x34, 0x12, 0x8E, 0xE0, 0x8C, 0xC3},
                      kBX,
                      0x1234,
                      0,
                      0},
        ClassRuleCase{"mov_sreg_4_is_fs_386",
                      CpuClass::I386,
                      {0xB8, 0x34, 0x12, 0x8E, 0xE0, 0x8C, 0xC3},
                      kBX,
                      0x1000,
                      0,
                      0},
        // ... and MOV BX,FS (8C E3) reads it back.
        ClassRuleCase{"mov_fs_round_trip_486",
                      CpuClass::I486,
                      {0xB8, 0x34, 0x12, 0x8E, 0xE0, 0x8C, 0xE3},
                      kBX,
                      0x1234,
                      0,
                      0},
        // XOR AX,AX; C6 /1 AL,55h: MOV on the 8086 and 80186.
        ClassRuleCase{"c6_reg_1_is_mov_80188",
                      CpuClass::I80188,
                      {0x31, 0xC0, 0xC6, 0xC8, 0x55},
                      kAX,
                      0x0055,
                      0,
                      0},
        // MOV AX,1234h; PUSH AX; 8F /1 CX: POP on the 8086.
        ClassRuleCase{"8f_reg_1_is_pop_8086",
                      CpuClass::I8088,
                      {0xB8, 0x34, 0x12, 0x50, 0x8F, 0xC9},
                      kCX,
                      0x1234,
                      0,
                      0},
        // MOV BX,0200h; MOV WORD [BX],1; MOV AX,2; LOCK ADD [BX],AX; MOV AX,[BX]:
        // a locked read-modify-write of memory runs on the 386.
        ClassRuleCase{"lock_add_memory_386",
                      CpuClass::I386,
                      {0xBB, 0x00, 0x02, 0xC7, 0x07, 0x01, 0x00, 0xB8, 0x02, 0x00, 0xF0, 0x01, 0x07,
                       0x8B, 0x07},
                      kAX,
                      0x0003,
                      0,
                      0},
        // MOV AX,7; LOCK INC AX: the 286 ignores a LOCK it cannot use.
        ClassRuleCase{"lock_register_286",
                      CpuClass::I286,
                      {0xB8, 0x07, 0x00, 0xF0, 0x40},
                      kAX,
                      0x0008,
                      0,
                      0}),
    [](const ::testing::TestParamInfo<ClassRuleCase>& info) { return info.param.name; });

// MOV AX,FF80h; MOV BL,1; IDIV BL (the IDIV at 0116h, 2 bytes) and the word
// form MOV DX,FFFFh; MOV AX,8000h; MOV BX,1; IDIV BX (the IDIV at 0119h).
const std::vector<uint8_t> kIdivByteMostNegative = {0xB8, 0x80, 0xFF, 0xB3, 0x01, 0xF6, 0xFB};
const std::vector<uint8_t> kIdivWordMostNegative = {0xBA, 0xFF, 0xFF, 0xB8, 0x00, 0x80,
                                                    0xBB, 0x01, 0x00, 0xF7, 0xFB};

// The 8086 and 8088 take a divide error for a quotient of -128 or -32768,
// and return after the instruction.
TEST(ClassRules, The8086RefusesTheMostNegativeQuotient) {
    const x86_test::Run byte_form = run_code(with_handler(0, kIdivByteMostNegative));
    ASSERT_EQ(byte_form.stop, StopReason::ProcessEnded) << byte_form.cpu->fault().cause;
    EXPECT_EQ(byte_form.word(kBX), 0x0117);
    EXPECT_EQ(byte_form.word(kCX), 0x1000);
    const x86_test::Run word_form = run_code(with_handler(0, kIdivWordMostNegative));
    ASSERT_EQ(word_form.stop, StopReason::ProcessEnded) << word_form.cpu->fault().cause;
    EXPECT_EQ(word_form.word(kBX), 0x011B);
}

// Encodings a later class refuses as undefined.
struct RefusedCase {
    const char* name;
    CpuClass cpu;
    std::vector<uint8_t> code;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

class Refused : public ::testing::TestWithParam<RefusedCase> {};

// INT 6, returning to the refused instruction (prefixes included).
TEST_P(Refused, IsAnUndefinedOpcodeOfTheClass) {
    const RefusedCase& c = GetParam();
    const x86_test::Run run = run_code(with_handler(kInvalidOpcodeInterrupt, c.code), c.cpu);
    ASSERT_EQ(run.stop, StopReason::ProcessEnded) << run.cpu->fault().cause;
    EXPECT_EQ(run.word(kBX), kCodeUnderTest);
    EXPECT_EQ(run.word(kCX), 0x1000);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refused,
    ::testing::Values(RefusedCase{"mov_to_sreg_4_286", CpuClass::I286, {0x8E, 0xE0}},
                      RefusedCase{"mov_from_sreg_5_286", CpuClass::I286, {0x8C, 0xE8}},
                      RefusedCase{"mov_to_sreg_6_386", CpuClass::I386, {0x8E, 0xF0}},
                      RefusedCase{"mov_from_sreg_7_486", CpuClass::I486, {0x8C, 0xF8}},
                      RefusedCase{"c6_reg_1_286", CpuClass::I286, {0xC6, 0xC8, 0x55}},
                      RefusedCase{"c7_reg_7_386", CpuClass::I386, {0xC7, 0xF8, 0x55, 0xAA}},
                      RefusedCase{"8f_reg_2_286", CpuClass::I286, {0x8F, 0xD0}},
                      RefusedCase{"lock_nop_386", CpuClass::I386, {0xF0, 0x90}},
                      RefusedCase{"lock_register_486", CpuClass::I486, {0xF0, 0x01, 0xC0}},
                      RefusedCase{"lock_cmp_memory_386", CpuClass::I386, {0xF0, 0x39, 0x07}},
                      RefusedCase{"lock_mov_memory_486", CpuClass::I486, {0xF0, 0x89, 0x07}}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

}  // namespace
