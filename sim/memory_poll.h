// The busy-wait detector of the board's memory: a program that reads the
// same memory word (or byte) again after two reads of it that gave the same
// value, with no other access of any kind in between, is polling it, and
// the machine (sim/machine.h) lets the clock jump to the next event instead
// of running the loop read by read. (Two reads are not enough: a wait loop
// reads the new value once more to start its next round.)
#pragma once

#include <cstdint>

namespace sim {

class MemoryPoll {
public:
    // A processor read of memory: its address and width.
    static uint64_t key(uint32_t address, bool word) {
        return (static_cast<uint64_t>(address) << 1) | (word ? 1 : 0);
    }
    // True when the read `key` about to be made follows two reads of the
    // same location that gave the same value, and nothing else.
    bool polled(uint64_t key) const { return key == key_ && streak_ >= 2; }
    // The value the read `key` gave.
    void note(uint64_t key, uint16_t value) {
        if (key == key_ && value == value_) {
            if (streak_ < 2) ++streak_;
        } else {
            key_ = key;
            value_ = value;
            streak_ = 1;
        }
    }
    // Any other access (a port access, a memory write, a timed sequence, a
    // service call) breaks a poll off.
    void break_off() { key_ = kNoPoll; }

private:
    static constexpr uint64_t kNoPoll = UINT64_MAX;

    uint64_t key_ = kNoPoll;  // last memory read: address and width
    uint16_t value_ = 0;      // what it read
    uint8_t streak_ = 0;      // reads of it running with that value (up to 2)
};

}  // namespace sim
