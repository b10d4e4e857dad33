// The machine's virtual time, in picoseconds since power-on. Nothing in the
// simulator reads the wall clock; every port access, timed instruction
// sequence and busy-wait skip moves this clock.
#pragma once

#include <cstdint>

namespace sim {

constexpr uint64_t kPicosecondsPerSecond = 1000000000000ULL;
constexpr uint64_t kPicosecondsPerMicrosecond = 1000000ULL;
// The 8253/8254 input clock: 1.193182 MHz.
constexpr uint64_t kPitInputHz = 1193182ULL;

class VirtualClock {
public:
    uint64_t now_ps() const { return now_ps_; }
    void advance_ps(uint64_t delta_ps) { now_ps_ += delta_ps; }
    void advance_to_ps(uint64_t time_ps) {
        if (time_ps > now_ps_) now_ps_ = time_ps;
    }
    // Whole PIT input clock periods elapsed since power-on.
    uint64_t pit_ticks() const { return pit_ticks_at(now_ps_); }
    // Whole PIT input clock periods elapsed at virtual time `time_ps`.
    // Whole seconds and the picoseconds left over are converted apart, so
    // that every product fits 64 bits and both divisions are by constants
    // (port 61h and the PIT are read this way on every delay read).
    static uint64_t pit_ticks_at(uint64_t time_ps) {
        const uint64_t seconds = time_ps / kPicosecondsPerSecond;
        const uint64_t rest_ps = time_ps % kPicosecondsPerSecond;
        return seconds * kPitInputHz + rest_ps * kPitInputHz / kPicosecondsPerSecond;
    }
    // Virtual time at which PIT input period number `tick` begins.
    // (Rounded up; whole seconds of periods and the rest apart, as above.)
    static uint64_t time_of_pit_tick(uint64_t tick) {
        const uint64_t seconds = tick / kPitInputHz;
        const uint64_t rest = tick % kPitInputHz;
        return seconds * kPicosecondsPerSecond +
               (rest * kPicosecondsPerSecond + kPitInputHz - 1) / kPitInputHz;
    }

private:
    uint64_t now_ps_ = 0;
};

}  // namespace sim
