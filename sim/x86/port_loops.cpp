// The system's port wait loops, run in one step. KORVEDIA.COM waits in two
// short loops of port reads:
//
//   next: IN AL,61h / DEC CL / JNZ next        the adaptor link's delay reads
//   next: IN AL,DX / TEST AL,AH / JNZ|JZ next   the retrace polls of 3DAh
//
// Met at their IN, with no tracer attached, no trap flag and no opcode
// count, the passes after it go to the machine's paced_reads, which makes
// the same reads at the same virtual times (the clocks of DEC or TEST and
// of the taken jump spent before each, as the interpreter charges them)
// and charges in one clock step the passes whose reads the devices answer
// at once. The loop is left at the instruction after its last IN, with AL,
// CL and the flags as that pass left them; the interpreter runs the last
// DEC or TEST and the jump not taken itself. The passes stay within the
// run's instruction limit, so a run stopped by it stops where it would.
//
// On the byte-wide bus each pass also waits for its bytes (prefetch_queue.h):
// the jump back empties the queue, so every pass after the first waits
// alike. The first runs in one step only when the IN left the queue empty,
// as each later IN does; otherwise the interpreter runs the pass itself.
#include <algorithm>
#include <cstdint>

#include "sim/x86/alu.h"
#include "sim/x86/clock_counts.h"
#include "sim/x86/opcodes.h"
#include "sim/x86/processor.h"

namespace sim::x86 {

namespace {

// DEC CL and JNZ back over IN AL,imm8 and themselves.
constexpr int8_t kBackOverDelayPass = -6;
// TEST AL,AH in either encoding, and JNZ or JZ back over IN AL,DX.
constexpr uint8_t kTestAhAlModrm = 0xC4;
constexpr uint8_t kTestAlAhModrm = 0xE0;
constexpr int8_t kBackOverPollPass = -5;
// IN, the counting or testing instruction and the jump.
constexpr uint64_t kInstructionsPerPass = 3;
constexpr unsigned kInImmediateLength = 2;
constexpr unsigned kInDxLength = 1;
constexpr unsigned kTwoByteLength = 2;

// What a pass of the loop waits for its bytes on the byte-wide bus: its
// counting or testing instruction (`clocks`) and the jump met at the empty
// queue the IN left, the IN after the jump at the queue the jump emptied.
uint32_t pass_fetch_wait(uint32_t clocks, unsigned in_length) {
    PrefetchQueue queue;
    queue.empty();
    uint32_t wait = queue.take(kTwoByteLength);
    queue.fill(clocks, false);
    wait += queue.take(kTwoByteLength);
    queue.fill(0, true);
    return wait + queue.take(in_length);
}

}  // namespace

void Processor::count_passes(uint32_t passes) {
    instructions_ += kInstructionsPerPass * passes;
    outside_events_ += passes;
    recount_ = true;
    stopped_ = true;
}

void Processor::run_port_loop(uint8_t opcode, uint16_t port) {
    if ((regs_.flags & kFlagTF) != 0 || opcode_counts_ != nullptr) return;
    if (through_queue_ && queue_.queued() != 0) return;
    // A prefixed IN is not the loop's: its jump would land on the prefix.
    if (mem_[linear(start_cs_, start_ip_)] != opcode) return;
    const uint8_t first = code_byte(0);
    const uint8_t second = code_byte(1);
    const uint8_t jump = code_byte(2);
    const int8_t back = static_cast<int8_t>(code_byte(3));
    const uint64_t room = (run_end_ - instructions_) / kInstructionsPerPass;
    if (opcode == kInAlImmediate && first == kDelayPassNext && second == kDecClModrm &&
        jump == kJnz && back == kBackOverDelayPass) {
        // CL counts the reads: those after this one end with CL at 1.
        const uint8_t count = regs_.byte(kCL);
        const uint32_t passes =
            static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint8_t>(count - 1), room));
        uint32_t between = clocks_[kClockIncDecReg] + clocks_[kClockJccTaken];
        if (through_queue_)
            between += pass_fetch_wait(clocks_[kClockIncDecReg], kInImmediateLength);
        if (passes > 0 && between < kClockBatch) {
            const PacedReads reads = machine_.paced_reads(port, machine_.cycle_cost(between),
                                                          passes, 0, true, regs_.byte(kAL));
            const uint8_t left = static_cast<uint8_t>(count - reads.passes);
            regs_.set_byte(kAL, reads.last);
            regs_.set_byte(kCL, left);
            // The flags of the last pass's DEC, which took CL to `left`.
            alu_dec<uint8_t>(regs_.flags, static_cast<uint8_t>(left + 1));
            count_passes(reads.passes);
        }
        // Past the last read, inside the delay-read routine: on to its caller.
        leave_delay_routine();
        return;
    }
    if (opcode == kInAlDx && first == kPollPassNext &&
        (second == kTestAhAlModrm || second == kTestAlAhModrm) && (jump == kJnz || jump == kJz) &&
        back == kBackOverPollPass) {
        // JNZ loops while a bit of AH reads 1, JZ until one does; with AH 0
        // the JZ form never ends and is left to run.
        const uint8_t mask = regs_.byte(kAH);
        const bool until_set = jump == kJz;
        const uint8_t value = regs_.byte(kAL);
        const uint32_t passes = static_cast<uint32_t>(std::min<uint64_t>(room, UINT32_MAX));
        uint32_t between = clocks_[kClockAluRegReg] + clocks_[kClockJccTaken];
        if (through_queue_) between += pass_fetch_wait(clocks_[kClockAluRegReg], kInDxLength);
        if (mask == 0 || ((value & mask) != 0) == until_set || passes == 0 ||
            between >= kClockBatch) {
            return;
        }
        const PacedReads reads = machine_.paced_reads(port, machine_.cycle_cost(between), passes,
                                                      mask, until_set, value);
        regs_.set_byte(kAL, reads.last);
        // The flags of the last pass's TEST, made of the read before.
        alu_logic<uint8_t>(regs_.flags, static_cast<uint8_t>(reads.before_last & mask));
        count_passes(reads.passes);
    }
}

}  // namespace sim::x86
