// Where the processor classes part ways on the same bytes, as the captures
// from real chips show them (tests/x86/vectors) and Intel's manuals give
// them for the classes that have no captures: one small program per case,
// run on one class, and the register and flags it leaves.
#include <gtest/gtest.h>

#include "x86/processor_runner.h"

namespace {

using namespace sim::x86;
using sim::CpuClass;
using x86_test::run_code;

struct ClassRuleCase {
    const char* name;
    CpuClass cpu;
    std::vector<uint8_t> code;
    Reg16 reg;
    uint16_t value;
    uint32_t flags_set;    // these flags are set afterwards
    uint32_t flags_clear;  // and these clear
};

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
        ClassRuleCase{"push_sp_modrm_286", CpuClass::I286, kPushSpModrm, kAX, 0x0000, 0, 0}),
    [](const ::testing::TestParamInfo<ClassRuleCase>& info) { return info.param.name; });

}  // namespace
