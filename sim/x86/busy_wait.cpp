// The busy-wait skip of the interpreter. A program waiting for the timer
// (the BIOS tick count at 0040:006Ch, which only IRQ 0 changes) reads the
// count in a loop until it moves. When the same location is read with the
// same value, the registers (IP, FLAGS and all) exactly as at the read
// before, and no port access, firmware call or change of the interrupt
// flag in between, each further pass of the loop would do the same until
// the next event: the clock jumps to it, as the host build's memory polls
// do. A loop that counts in a register, or reads a port, between its reads
// runs pass by pass.
#include "sim/x86/processor.h"

namespace sim::x86 {

uint16_t Processor::tick_area_value(uint32_t address, bool word) const {
    return word ? static_cast<uint16_t>(mem_[address] | (mem_[(address + 1) & 0xFFFFF] << 8))
                : mem_[address];
}

bool Processor::same_state_as_tick_poll() const {
    const Registers& then = tick_poll_.regs;
    if (outside_events_ != tick_poll_.outside_events || regs_.ip != then.ip ||
        regs_.flags != then.flags) {
        return false;
    }
    for (unsigned i = 0; i < 8; ++i) {
        if (regs_.gpr[i] != then.gpr[i]) return false;
    }
    for (unsigned i = 0; i < 6; ++i) {
        if (regs_.seg[i] != then.seg[i]) return false;
    }
    return true;
}

void Processor::watch_tick_read(uint32_t address, bool word) {
    const uint32_t key = (address << 1) | (word ? 1u : 0u);
    const bool same = key == tick_poll_.key && same_state_as_tick_poll();
    // Two reads running alike are not enough: a wait loop reads the new
    // value once more to start its next round.
    if (same && tick_poll_.streak >= 2 && machine_.interrupt_flag().enabled()) {
        flush_clocks();
        if (tick_area_value(address, word) == tick_poll_.value) machine_.skip_to_next_event();
    }
    const uint16_t value = tick_area_value(address, word);
    if (same && value == tick_poll_.value) {
        if (tick_poll_.streak < 2) ++tick_poll_.streak;
        return;
    }
    tick_poll_.key = key;
    tick_poll_.value = value;
    tick_poll_.streak = 1;
    tick_poll_.outside_events = outside_events_;
    tick_poll_.regs = regs_;
}

}  // namespace sim::x86
