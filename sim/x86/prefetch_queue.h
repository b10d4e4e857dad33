// The instruction prefetch of the 8088 and 80188 on their byte-wide bus.
//
// The bus interface unit fetches code one byte per bus cycle of 4 clocks
// into a queue of 4 bytes whenever the execution unit leaves the bus free;
// the execution unit takes each instruction's bytes out of the queue. The
// documented clock counts assume the instruction is already in the queue,
// which a run of short instructions outpaces: each takes bytes faster than
// the bus brings them. The accounting, per instruction and carried from one
// to the next:
//
// - The instruction starts once all its bytes (prefixes, opcode, ModRM,
//   displacement, immediate) are in the queue: each byte not yet there
//   costs a bus cycle first (take).
// - During the clocks it then runs, the bus fetches a byte every 4 clocks
//   until the queue is full (fill). The bus cycles of its memory operands
//   are not taken out of that time: the documented counts of the memory
//   forms are long beside them, and the accounting stays per instruction.
//   A port instruction's time is its I/O bus cycles: it fetches nothing.
// - A transfer of control (a jump taken, a call, a return, an interrupt)
//   empties the queue: the instruction at the target waits for all its
//   bytes (the transfer's documented clocks include the bus cycle that
//   starts the fetch there).
//
// The 8086's and 80186's 16-bit bus brings two bytes a cycle into a 6-byte
// queue and keeps ahead of nearly every instruction; the 286 and later
// fetch ahead wider still. Neither is modelled: their documented counts
// stand.
#pragma once

#include <cstdint>

#include "sim/machine_config.h"

namespace sim::x86 {

constexpr unsigned kPrefetchQueueBytes = 4;
constexpr uint32_t kFetchCycleClocks = 4;

// Whether the machine's processor fetches through the byte-wide bus: the
// 8088 and 80188 (the 8086 and 80186 on a 16-bit bus are the same classes).
inline bool fetches_through_byte_bus(const PcConfig& pc) {
    return (pc.cpu == CpuClass::I8088 || pc.cpu == CpuClass::I80188) && !pc.sixteen_bit_bus;
}

class PrefetchQueue {
public:
    // The queue starts full, as the documented counts take it.
    PrefetchQueue() : queued_(kPrefetchQueueBytes) {}

    // The clocks an instruction of `length` bytes waits for those of its
    // bytes the queue does not hold yet.
    uint32_t take(unsigned length) {
        if (length <= queued_) {
            queued_ -= length;
            return 0;
        }
        const unsigned missing = length - queued_;
        queued_ = 0;
        return missing * kFetchCycleClocks;
    }
    // The instruction ran for `clocks` with the bus free to fetch, or
    // transferred control.
    void fill(uint64_t clocks, bool transferred) {
        if (transferred) {
            queued_ = 0;
            return;
        }
        const uint64_t fetched = queued_ + clocks / kFetchCycleClocks;
        queued_ =
            fetched > kPrefetchQueueBytes ? kPrefetchQueueBytes : static_cast<unsigned>(fetched);
    }
    // take and fill together: the instruction's clocks with its wait.
    uint32_t run(unsigned length, uint32_t clocks, bool transferred) {
        const uint32_t wait = take(length);
        fill(clocks, transferred);
        return wait + clocks;
    }
    void empty() { queued_ = 0; }
    unsigned queued() const { return queued_; }

private:
    unsigned queued_;
};

}  // namespace sim::x86
