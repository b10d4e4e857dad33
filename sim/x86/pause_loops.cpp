// The system's two timed loops that touch nothing but registers, run in one
// step. KORVEDIA.COM lays them out as
//
//   next: NOP / NOP / NOP / NOP / NOP / LOOP next   the I/O delay calibration
//   next: JMP $+2 / DEC CL / JNZ next               the minimal pauses
//
// Met at the pass's first instruction, with no trap flag and no opcode
// count, the instructions after it are charged one by one into the clock
// batch exactly as the run loop charges them, the batch handed to the
// machine wherever the run loop would hand it over: the machine sees the
// same clock steps at the same points, so its timer ticks and time
// observers fall where they fall instruction by instruction. Only the
// decoding is left out. The loop is left as its last pass leaves it (CX
// or CL at 0, the flags of the last DEC), or, where the run's instruction
// limit falls inside the loop, at the start of the last whole pass within
// the limit, from where the run goes on instruction by instruction.
#include <cstdint>

#include "sim/x86/alu.h"
#include "sim/x86/clock_counts.h"
#include "sim/x86/opcodes.h"
#include "sim/x86/processor.h"

namespace sim::x86 {

namespace {

// LOOP back over the five NOPs and itself.
constexpr int8_t kBackOverNopPass = -7;
constexpr unsigned kNopsPerPass = 5;
constexpr unsigned kNopPassLength = kNopsPerPass + 1;
// JMP $+2 (EB 00), DEC CL (FE C9), JNZ back over the three.
constexpr int8_t kBackOverPausePass = -6;
constexpr unsigned kPausePassLength = 3;
constexpr unsigned kPauseLoopBytes = 6;

}  // namespace

// `clocks` are the clocks of a pass's instructions, the first one (just run)
// included and the last the back jump taken; `exit_clocks` that jump not
// taken. `passes` is the count of passes left, this one included. Returns
// the passes run; all of them when the limit allowed, the last not taken.
uint64_t Processor::run_straight_passes(const uint32_t* clocks, unsigned length,
                                        uint32_t exit_clocks, uint64_t passes) {
    const uint64_t room = run_end_ - instructions_;
    const uint64_t all = (length - 1) + length * (passes - 1);
    uint64_t passes_run = passes;
    if (all > room) {
        if (room < length - 1) return 0;
        passes_run = 1 + (room - (length - 1)) / length;  // whole passes: fewer than all
    }
    const bool to_the_end = passes_run == passes;
    for (uint64_t pass = 0; pass < passes_run; ++pass) {
        for (unsigned i = pass == 0 ? 1 : 0; i < length; ++i) {
            begin_step();
            charge(i == length - 1 && to_the_end && pass == passes_run - 1 ? exit_clocks
                                                                           : clocks[i]);
        }
    }
    count_steps((length - 1) + length * (passes_run - 1));
    return passes_run;
}

void Processor::run_nop_loop() {
    const uint16_t start = start_ip_;
    if (start > 0xFFFF - kNopPassLength - 1 || !straight_loop_allowed()) return;
    for (unsigned i = 0; i < kNopsPerPass; ++i) {
        if (mem_[linear(start_cs_, static_cast<uint16_t>(start + i))] != kNopOpcode) return;
    }
    if (code_byte(kNopsPerPass - 1) != kLoopOpcode ||
        static_cast<int8_t>(code_byte(kNopsPerPass)) != kBackOverNopPass) {
        return;
    }
    const uint16_t count = regs_.word(kCX);
    const uint64_t passes = count == 0 ? 0x10000 : count;
    uint32_t clocks[kNopPassLength];
    for (unsigned i = 0; i < kNopsPerPass; ++i) clocks[i] = clocks_[kClockNop];
    clocks[kNopsPerPass] = clocks_[kClockLoopTaken];
    const uint64_t passes_run =
        run_straight_passes(clocks, kNopPassLength, clocks_[kClockLoopNotTaken], passes);
    if (passes_run == 0) return;
    regs_.set_word(kCX, static_cast<uint16_t>(count - passes_run));
    regs_.ip = passes_run == passes ? static_cast<uint16_t>(start + kNopPassLength + 1) : start;
}

void Processor::run_pause_loop() {
    const uint16_t start = start_ip_;
    if (start > 0xFFFF - kPauseLoopBytes || !straight_loop_allowed()) return;
    if (mem_[linear(start_cs_, start)] != kJmpShortOpcode || code_byte(0) != kDelayPassNext ||
        code_byte(1) != kDecClModrm || code_byte(2) != kJnz ||
        static_cast<int8_t>(code_byte(3)) != kBackOverPausePass) {
        return;
    }
    const uint8_t count = regs_.byte(kCL);
    const uint64_t passes = count == 0 ? 0x100 : count;
    const uint32_t clocks[kPausePassLength] = {clocks_[kClockJmpShort], clocks_[kClockIncDecReg],
                                               clocks_[kClockJccTaken]};
    const uint64_t passes_run =
        run_straight_passes(clocks, kPausePassLength, clocks_[kClockJccNotTaken], passes);
    if (passes_run == 0) return;
    const uint8_t left = static_cast<uint8_t>(count - passes_run);
    regs_.set_byte(kCL, left);
    // The flags of the last pass's DEC, which took CL to `left`.
    alu_dec<uint8_t>(regs_.flags, static_cast<uint8_t>(left + 1));
    regs_.ip = passes_run == passes ? static_cast<uint16_t>(start + kPauseLoopBytes) : start;
}

}  // namespace sim::x86
