// Instructions on the simulated processor: small hand-assembled sequences
// and the registers, flags and memory they leave.
#include <gtest/gtest.h>

#include "sim/devices/cpu_timing.h"
#include "sim/firmware/firmware_gate.h"
#include "sim/x86/prefetch_queue.h"
#include "x86/processor_runner.h"

namespace {

using namespace sim::x86;
using x86_test::run_code;

struct InstructionCase {
    const char* name;
    std::vector<uint8_t> code;
    Reg16 reg;
    uint16_t value;
    uint32_t flags_set;    // these flags are set afterwards
    uint32_t flags_clear;  // and these clear
};

class Instructions : public ::testing::TestWithParam<InstructionCase> {};

TEST_P(Instructions, LeaveTheRegisterAndFlags) {
    const InstructionCase& c = GetParam();
    const x86_test::Run run = run_code(c.code);
    ASSERT_EQ(run.stop, StopReason::ProcessEnded) << run.cpu->fault().cause;
    EXPECT_EQ(run.word(c.reg), c.value);
    EXPECT_EQ(run.regs().flags & c.flags_set, c.flags_set);
    EXPECT_EQ(run.regs().flags & c.flags_clear, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Instructions,
    ::testing::Values(
        // MOV AL,7Fh; ADD AL,1: signed overflow into the sign, half carry
        InstructionCase{"add_overflow",
                        {0xB0, 0x7F, 0x04, 0x01},
                        kAX,
                        0x0080,
                        kFlagOF | kFlagSF | kFlagAF,
                        kFlagCF | kFlagZF},
        // MOV AL,0; SUB AL,1: borrow
        InstructionCase{"sub_borrow",
                        {0xB0, 0x00, 0x2C, 0x01},
                        kAX,
                        0x00FF,
                        kFlagCF | kFlagSF | kFlagAF | kFlagPF,
                        kFlagOF | kFlagZF},
        // STC; MOV AL,FFh; ADC AL,0
        InstructionCase{"adc_carry_in",
                        {0xF9, 0xB0, 0xFF, 0x14, 0x00},
                        kAX,
                        0x0000,
                        kFlagCF | kFlagZF | kFlagPF,
                        kFlagSF | kFlagOF},
        // STC; MOV AL,FFh; INC AL: INC leaves the carry
        InstructionCase{"inc_keeps_carry",
                        {0xF9, 0xB0, 0xFF, 0xFE, 0xC0},
                        kAX,
                        0x0000,
                        kFlagCF | kFlagZF,
                        kFlagSF},
        // MOV AX,0100h; MOV BX,0100h; MUL BX: DX:AX = 1:0000, CF and OF
        InstructionCase{"mul_wide",
                        {0xB8, 0x00, 0x01, 0xBB, 0x00, 0x01, 0xF7, 0xE3},
                        kDX,
                        0x0001,
                        kFlagCF | kFlagOF,
                        0},
        // The division pair: MOV BX,AAAAh; MOV SI,5555h; XOR DX,DX; MOV AX,BX; DIV SI
        InstructionCase{"division_pair",
                        {0xBB, 0xAA, 0xAA, 0xBE, 0x55, 0x55, 0x31, 0xD2, 0x89, 0xD8, 0xF7, 0xF6},
                        kAX,
                        0x0002,
                        0,
                        0},
        // MOV AX,FFF9h (-7); MOV BL,2; IDIV BL: AL = -3, AH = -1
        InstructionCase{
            "idiv_signed", {0xB8, 0xF9, 0xFF, 0xB3, 0x02, 0xF6, 0xFB}, kAX, 0xFFFD, 0, 0},
        // MOV AL,81h; SAR AL,1
        InstructionCase{
            "sar_keeps_sign", {0xB0, 0x81, 0xD0, 0xF8}, kAX, 0x00C0, kFlagCF | kFlagSF, kFlagZF},
        // MOV AX,8001h; MOV CL,4; ROL AX,CL
        InstructionCase{
            "rol_by_cl", {0xB8, 0x01, 0x80, 0xB1, 0x04, 0xD3, 0xC0}, kAX, 0x0018, 0, kFlagCF},
        // STC; MOV AL,1; RCR AL,1: the carry comes in at the top
        InstructionCase{
            "rcr_through_carry", {0xF9, 0xB0, 0x01, 0xD0, 0xD8}, kAX, 0x0080, kFlagCF, 0},
        // MOV AL,15h; ADD AL,27h; DAA: 42 in packed BCD
        InstructionCase{"daa", {0xB0, 0x15, 0x04, 0x27, 0x27}, kAX, 0x0042, 0, kFlagCF},
        // MOV AX,0100h; SUB AL,1; AAS: the borrow reaches AH, AL keeps its digit
        InstructionCase{
            "aas_borrow", {0xB8, 0x00, 0x01, 0x2C, 0x01, 0x3F}, kAX, 0x0009, kFlagCF | kFlagAF, 0},
        // MOV AX,0; MOV CX,5; INC AX; LOOP back
        InstructionCase{"loop_counts",
                        {0xB8, 0x00, 0x00, 0xB9, 0x05, 0x00, 0x40, 0xE2, 0xFD},
                        kAX,
                        0x0005,
                        0,
                        0},
        // MOV AX,-1; CMP AX,1; JL +3; MOV AX,0 (skipped): signed less than
        InstructionCase{"jl_signed",
                        {0xB8, 0xFF, 0xFF, 0x3D, 0x01, 0x00, 0x7C, 0x03, 0xB8, 0x00, 0x00},
                        kAX,
                        0xFFFF,
                        0,
                        0},
        // MOV AX,-1; CMP AX,1; JB +3 (not taken, FFFFh is not below 1); MOV AX,0
        InstructionCase{"jb_unsigned",
                        {0xB8, 0xFF, 0xFF, 0x3D, 0x01, 0x00, 0x72, 0x03, 0xB8, 0x00, 0x00},
                        kAX,
                        0x0000,
                        0,
                        0},
        // MOV BX,1234h; CALL +2; JMP +4; (sub:) MOV BX,5678h; RET
        InstructionCase{"call_and_ret",
                        {0xBB, 0x34, 0x12, 0xE8, 0x02, 0x00, 0xEB, 0x04, 0xBB, 0x78, 0x56, 0xC3},
                        kBX,
                        0x5678,
                        0,
                        0},
        // PUSH 1234h via AX, POP DX; MOV CX,SP: the stack is back at its top
        InstructionCase{"push_pop", {0xB8, 0x34, 0x12, 0x50, 0x5A}, kDX, 0x1234, 0, 0},
        // LAHF after STC: AH holds the low flags with bit 1 set
        InstructionCase{"lahf", {0xF9, 0x9F}, kAX, 0x0300, 0, 0}),
    [](const ::testing::TestParamInfo<InstructionCase>& info) { return info.param.name; });

TEST(StringInstructions, RepStosbFillsAndRepneScasbFinds) {
    // MOV DI,0200h; MOV CX,4; MOV AL,AAh; REP STOSB;
    // MOV DI,0200h; MOV CX,8; MOV AL,00h; REPNE SCASB
    const x86_test::Run run =
        run_code({0xBF, 0x00, 0x02, 0xB9, 0x04, 0x00, 0xB0, 0xAA, 0xF3, 0xAA,
                  0xBF, 0x00, 0x02, 0xB9, 0x08, 0x00, 0xB0, 0x00, 0xF2, 0xAE});
    ASSERT_EQ(run.stop, StopReason::ProcessEnded);
    for (uint16_t i = 0; i < 4; ++i) EXPECT_EQ(run.byte_at(0x1000, 0x200 + i), 0xAA);
    EXPECT_EQ(run.byte_at(0x1000, 0x204), 0x00);
    // The first zero is at 0204h: SCASB stops past it with 3 counts left.
    EXPECT_EQ(run.word(kDI), 0x0205);
    EXPECT_EQ(run.word(kCX), 3);
    EXPECT_TRUE(run.regs().flags & kFlagZF);
}

TEST(StringInstructions, MovswBackwardsWithTheDirectionFlag) {
    // MOV SI,0302h; MOV DI,0402h; MOV WORD [0300h],1111h; MOV WORD [0302h],2222h;
    // MOV CX,2; STD; REP MOVSW; CLD
    const x86_test::Run run =
        run_code({0xBE, 0x02, 0x03, 0xBF, 0x02, 0x04, 0xC7, 0x06, 0x00, 0x03, 0x11, 0x11, 0xC7,
                  0x06, 0x02, 0x03, 0x22, 0x22, 0xB9, 0x02, 0x00, 0xFD, 0xF3, 0xA5, 0xFC});
    ASSERT_EQ(run.stop, StopReason::ProcessEnded);
    EXPECT_EQ(run.byte_at(0x1000, 0x400), 0x11);
    EXPECT_EQ(run.byte_at(0x1000, 0x402), 0x22);
    EXPECT_EQ(run.word(kSI), 0x02FE);
}

TEST(Timing, TheDivisionPairCostsWhatTheHostBuildCharges) {
    // MOV BX,AAAAh; MOV SI,5555h; XOR DX,DX, then 100 pairs of MOV AX,BX; DIV SI.
    const sim::CpuClass classes[] = {sim::CpuClass::I8088, sim::CpuClass::I80188,
                                     sim::CpuClass::I286, sim::CpuClass::I386, sim::CpuClass::I486};
    for (const sim::CpuClass cpu : classes) {
        std::vector<uint8_t> prologue = {0xBB, 0xAA, 0xAA, 0xBE, 0x55, 0x55, 0x31, 0xD2};
        std::vector<uint8_t> pairs = prologue;
        for (int i = 0; i < 100; ++i) pairs.insert(pairs.end(), {0x89, 0xD8, 0xF7, 0xF6});
        const x86_test::Run bare = run_code(prologue, cpu);
        const x86_test::Run timed = run_code(pairs, cpu);
        ASSERT_EQ(timed.stop, StopReason::ProcessEnded);
        const uint64_t hz = sim::cpu_clock_hz(timed.pc->machine.config().pc);
        const uint64_t expected_ps =
            100ull * sim::cpu_timing(cpu).division_pair_cycles * sim::kPicosecondsPerSecond / hz;
        const int64_t spent =
            static_cast<int64_t>(timed.pc->machine.now_ps() - bare.pc->machine.now_ps());
        EXPECT_NEAR(static_cast<double>(spent), static_cast<double>(expected_ps), 1e6)
            << "class " << static_cast<int>(cpu);
    }
}

// The timed sequences the host build charges (sim::Machine's division
// passes and no-operation loop) cost exactly the clocks of the instructions
// KORVEDIA.COM runs for them, on every processor class: the same bytes run
// by the simulated processor take the same time to within a fraction of a
// clock. Interrupts are off, so that no timer tick falls in between. On
// the 8088's and 80188's byte-wide bus a sequence may leave code bytes in
// the prefetch queue, which the instructions after it then need not wait
// for: the host build does not carry them on, so those bus cycles are
// added to the interpreted time.
TEST(Timing, TimedSequencesCostWhatTheirInstructionsCostTheProcessor) {
    struct Sequence {
        const char* name;
        std::vector<uint8_t> setup;  // run in both measurements
        std::vector<uint8_t> code;   // the sequence itself
        void (*host)(sim::FirmwareGate&);
        unsigned left_queued;  // bytes it leaves in the byte-wide bus's queue
    };
    std::vector<uint8_t> full_pass;
    for (int i = 0; i < 101; ++i) full_pass.insert(full_pass.end(), {0x89, 0xD8, 0xF7, 0xF6});
    // DEC CL; JZ done; JMP NEAR back over the pass.
    std::vector<uint8_t> full_passes = {0x31, 0xD2};
    full_passes.insert(full_passes.end(), full_pass.begin(), full_pass.end());
    const int16_t back = static_cast<int16_t>(-(static_cast<int>(full_pass.size()) + 2 + 2 + 3));
    full_passes.insert(full_passes.end(),
                       {0xFE, 0xC9, 0x74, 0x03, 0xE9, static_cast<uint8_t>(back & 0xFF),
                        static_cast<uint8_t>((back >> 8) & 0xFF)});
    // CLI; MOV BX,AAAAh; MOV SI,5555h; MOV CL,n; JMP SHORT to the next
    // instruction. Each setup ends in a jump: on the byte-wide bus the
    // sequence meets an empty prefetch queue, as the host build takes it.
    const std::vector<uint8_t> three_passes = {0xFA, 0xBB, 0xAA, 0xAA, 0xBE, 0x55,
                                               0x55, 0xB1, 3,    0xEB, 0x00};
    const std::vector<uint8_t> five_passes = {0xFA, 0xBB, 0xAA, 0xAA, 0xBE, 0x55,
                                              0x55, 0xB1, 5,    0xEB, 0x00};
    const Sequence sequences[] = {
        {"full division passes", three_passes, full_passes,
         [](sim::FirmwareGate& gate) { gate.run_division_passes(3, true); }, 0},
        // XOR DX,DX; MOV AX,BX; DIV SI; DEC CL; JZ done; JMP SHORT back.
        {"short division passes",
         five_passes,
         {0x31, 0xD2, 0x89, 0xD8, 0xF7, 0xF6, 0xFE, 0xC9, 0x74, 0x02, 0xEB, 0xF6},
         [](sim::FirmwareGate& gate) { gate.run_division_passes(5, false); },
         0},
        // CLI; MOV CX,80; JMP SHORT to the next, then JCXZ done; five NOPs;
        // LOOP back.
        {"no-operation loop",
         {0xFA, 0xB9, 80, 0x00, 0xEB, 0x00},
         {0xE3, 0x07, 0x90, 0x90, 0x90, 0x90, 0x90, 0xE2, 0xF9},
         [](sim::FirmwareGate& gate) { gate.nop_loop(80); },
         1},  // LOOP not taken runs long enough to fetch one
        {"empty no-operation loop",
         {0xFA, 0xB9, 0x00, 0x00, 0xEB, 0x00},
         {0xE3, 0x07, 0x90, 0x90, 0x90, 0x90, 0x90, 0xE2, 0xF9},
         [](sim::FirmwareGate& gate) { gate.nop_loop(0); },
         0},
    };
    const sim::CpuClass classes[] = {sim::CpuClass::I8088, sim::CpuClass::I80188,
                                     sim::CpuClass::I286, sim::CpuClass::I386, sim::CpuClass::I486};
    for (const sim::CpuClass cpu : classes) {
        for (const Sequence& sequence : sequences) {
            SCOPED_TRACE(testing::Message()
                         << sequence.name << ", class " << static_cast<int>(cpu));
            std::vector<uint8_t> program = sequence.setup;
            program.insert(program.end(), sequence.code.begin(), sequence.code.end());
            const x86_test::Run bare = run_code(sequence.setup, cpu);
            const x86_test::Run timed = run_code(program, cpu);
            ASSERT_EQ(timed.stop, StopReason::ProcessEnded);
            const int64_t interpreted =
                static_cast<int64_t>(timed.pc->machine.now_ps() - bare.pc->machine.now_ps());

            sim::Machine& host = bare.pc->machine;
            sim::FirmwareGate gate(host, bare.pc->dos);
            const uint64_t start = host.now_ps();
            sequence.host(gate);
            const int64_t charged = static_cast<int64_t>(host.now_ps() - start);
            const double clock_ps = 1e12 / static_cast<double>(sim::cpu_clock_hz(host.config().pc));
            const bool byte_bus = cpu == sim::CpuClass::I8088 || cpu == sim::CpuClass::I80188;
            const double left_ps =
                byte_bus ? sequence.left_queued * sim::x86::kFetchCycleClocks * clock_ps : 0;
            EXPECT_NEAR(static_cast<double>(interpreted) + left_ps, static_cast<double>(charged),
                        clock_ps / 2);
        }
    }
}

}  // namespace
