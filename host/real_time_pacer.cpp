/*
 * Ties virtual picoseconds to real nanoseconds through a pair of base times, which delay_ns
 * measures from and rebase moves to the present.
 */
#include "host/real_time_pacer.h"

namespace host {
namespace {
constexpr uint64_t kPicosecondsPerNanosecond = 1000;
}

void RealTimePacer::rebase(uint64_t virtual_ps) {
    based_ = true;
    base_real_ns_ = now_ns_();
    base_virtual_ps_ = virtual_ps;
}

uint64_t RealTimePacer::delay_ns(uint64_t virtual_ps) {
    // A virtual time before the base would wrap the unsigned subtraction below, so it starts
    // afresh like the first call.
    if (!based_ || virtual_ps < base_virtual_ps_) {
        rebase(virtual_ps);
        return 0;
    }
    const uint64_t due_ns =
        base_real_ns_ + (virtual_ps - base_virtual_ps_) / kPicosecondsPerNanosecond;
    const uint64_t now = now_ns_();
    if (due_ns > now) return due_ns - now;
    if (now - due_ns > kMaxLagNs) rebase(virtual_ps);
    return 0;
}

}  // namespace host
