// KORVEDIA.COM's delay-read routine, its call and return run in one step
// around the read. The routine is
//
//   PUSH CX / MOV CL,AL / TEST CL,CL / JZ done
//   next: IN AL,61h / DEC CL / JNZ next
//   done: POP CX / RET
//
// and the adaptor link calls it for a single read between most register
// accesses. Met at the CALL (the routine's bytes at the target) the four
// instructions up to the first read run at once, leaving the processor at
// the IN, which runs as any IN does; met after the last read (port_loops.cpp
// runs the reads before it) the four after it run at once. Each
// instruction's clocks go into the clock batch as the run loop charges
// them (begin_step), so the machine sees the same clock steps; the stack
// is written and read as by PUSH, POP and RET. Where a step could
// fault (a stack word at offset FFFFh on the 286 and later, a return into
// nothing) or the run's instruction limit falls inside, the routine runs
// instruction by instruction.
#include <cstdint>
#include <cstring>

#include "sim/x86/alu.h"
#include "sim/x86/clock_counts.h"
#include "sim/x86/opcodes.h"
#include "sim/x86/processor.h"

namespace sim::x86 {

namespace {

// clang-format off
constexpr uint8_t kRoutine[] = {
    0x51,                  // push cx
    0x88, 0xC1,            // mov cl,al
    0x84, 0xC9,            // test cl,cl
    kJz, 0x06,             // jz done
    kInAlImmediate, 0x61,  // next: in al,61h
    0xFE, kDecClModrm,     // dec cl
    kJnz, 0xFA,            // jnz next
    0x59,                  // done: pop cx
    0xC3,                  // ret
};
// clang-format on
constexpr uint16_t kRoutineBytes = sizeof kRoutine;
constexpr uint16_t kReadAt = 7;     // the IN
constexpr uint16_t kAfterRead = 9;  // the DEC
constexpr uint16_t kDoneAt = 13;    // the POP
constexpr unsigned kStepsAround = 4;

}  // namespace

bool Processor::delay_routine_at(uint16_t offset) const {
    // Within the segment and below the top of memory: one run of bytes.
    const uint32_t address = linear(regs_.seg[kCS], offset);
    if (offset > 0xFFFF - kRoutineBytes || address > kMegabyte - kRoutineBytes) return false;
    return std::memcmp(mem_ + address, kRoutine, kRoutineBytes) == 0;
}

// At the routine's first byte, just called: PUSH CX, MOV CL,AL, TEST CL,CL
// and JZ, to the IN (or, with AL 0, to the POP).
void Processor::enter_delay_routine() {
    const uint16_t start = regs_.ip;
    if (!delay_routine_at(start)) return;
    // PUSH CX must not overrun the stack segment.
    if (limit_faults_ && regs_.word(kSP) == 1) return;
    if (!steps_allowed(kStepsAround)) return;
    const uint8_t count = regs_.byte(kAL);
    begin_step();
    push16(regs_.word(kCX));
    charge(clocks_[kClockPush]);
    begin_step();
    regs_.set_byte(kCL, count);
    charge(clocks_[kClockMovRegReg]);
    begin_step();
    alu_logic<uint8_t>(regs_.flags, count);
    charge(clocks_[kClockAluRegReg]);
    begin_step();
    charge(clocks_[count == 0 ? kClockJccTaken : kClockJccNotTaken]);
    regs_.ip = static_cast<uint16_t>(start + (count == 0 ? kDoneAt : kReadAt));
    count_steps(kStepsAround);
    if (count == 1) read_once_and_leave(start);
}

// At the IN of a call for one read: the read as the IN makes it, then, as
// after the IN the port loop would (a count of 1 leaves it no passes), the
// way out. With a tracer attached the IN's step ends there, as the port
// loop is not met then either.
void Processor::read_once_and_leave(uint16_t start) {
    if (machine_.port_tracer() != nullptr || !steps_allowed(1 + kStepsAround)) return;
    begin_step();
    flush_clocks();
    ++outside_events_;
    regs_.set_byte(kAL, machine_.in(kRoutine[kReadAt + 1]));
    regs_.ip = static_cast<uint16_t>(start + kAfterRead);
    count_steps(1);
    if (machine_.port_tracer() == nullptr) leave_delay_routine();
}

// After the routine's last read, CL at 1: DEC CL, JNZ not taken, POP CX and
// RET, to the caller.
void Processor::leave_delay_routine() {
    const uint16_t start = static_cast<uint16_t>(regs_.ip - kAfterRead);
    if (regs_.byte(kCL) != 1 || !delay_routine_at(start)) return;
    const uint16_t sp = regs_.word(kSP);
    // Neither POP nor RET may overrun the stack segment, nor RET return
    // into nothing.
    if (limit_faults_ && (sp == 0xFFFF || sp == 0xFFFD)) return;
    const uint16_t return_offset =
        static_cast<uint16_t>(mem_[linear(regs_.seg[kSS], static_cast<uint16_t>(sp + 2))] |
                              (mem_[linear(regs_.seg[kSS], static_cast<uint16_t>(sp + 3))] << 8));
    const uint32_t target = linear(regs_.seg[kCS], return_offset);
    if (target - lowest_code_ >= ram_top_ - lowest_code_) return;
    if (!steps_allowed(kStepsAround)) return;
    begin_step();
    regs_.set_byte(kCL, 0);
    alu_dec<uint8_t>(regs_.flags, 1);
    charge(clocks_[kClockIncDecReg]);
    begin_step();
    charge(clocks_[kClockJccNotTaken]);
    begin_step();
    regs_.set_word(kCX, pop16());
    charge(clocks_[kClockPop]);
    begin_step();
    regs_.ip = pop16();
    charge(clocks_[kClockRetNear]);
    count_steps(kStepsAround);
}

}  // namespace sim::x86
