// Keeps the simulated PC's virtual time in step with real time in the
// terminal view, so that the title pause lasts its second and a half and a
// beep its fraction of a second.
#pragma once

#include <cstdint>
#include <functional>

namespace host {

class RealTimePacer {
public:
    // `now_ns` reads a steady real-time clock in nanoseconds.
    explicit RealTimePacer(std::function<uint64_t()> now_ns) : now_ns_(std::move(now_ns)) {}

    // Nanoseconds to wait before the machine may go past `virtual_ps`; 0
    // when real time is already there. When real time has run ahead by more
    // than kMaxLagNs (the host was slow, or the system waited on a key),
    // the lag is forgiven instead of being caught up at full speed.
    uint64_t delay_ns(uint64_t virtual_ps);

    // Starts pacing afresh from this moment (after an idle wait).
    void rebase(uint64_t virtual_ps);

    static constexpr uint64_t kMaxLagNs = 100000000;  // 100 ms

private:
    std::function<uint64_t()> now_ns_;
    bool based_ = false;
    uint64_t base_real_ns_ = 0;
    uint64_t base_virtual_ps_ = 0;
};

}  // namespace host
