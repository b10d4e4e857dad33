// Pacing: the machine waits for real time to catch up with virtual time,
// never races to make up for a host that fell behind.
#include "host/real_time_pacer.h"

#include <gtest/gtest.h>

namespace host {
namespace {

constexpr uint64_t kMs = 1000000;            // ns
constexpr uint64_t kVirtualMs = 1000000000;  // ps

TEST(RealTimePacer, WaitsWhileVirtualTimeIsAhead) {
    uint64_t real_ns = 5 * kMs;
    RealTimePacer pacer([&] { return real_ns; });
    EXPECT_EQ(pacer.delay_ns(0), 0u);  // the first call sets the base
    EXPECT_EQ(pacer.delay_ns(30 * kVirtualMs), 30 * kMs);
    real_ns += 10 * kMs;
    EXPECT_EQ(pacer.delay_ns(30 * kVirtualMs), 20 * kMs);
    real_ns += 25 * kMs;
    EXPECT_EQ(pacer.delay_ns(30 * kVirtualMs), 0u);
}

TEST(RealTimePacer, ForgivesALongLagInsteadOfCatchingUp) {
    uint64_t real_ns = 0;
    RealTimePacer pacer([&] { return real_ns; });
    pacer.delay_ns(0);
    real_ns += 50 * kMs;  // a short lag is made up: no waits until caught up
    EXPECT_EQ(pacer.delay_ns(40 * kVirtualMs), 0u);
    EXPECT_EQ(pacer.delay_ns(60 * kVirtualMs), 10 * kMs);
    real_ns += 500 * kMs;  // a long one (the person took a while) is dropped
    EXPECT_EQ(pacer.delay_ns(60 * kVirtualMs), 0u);
    EXPECT_EQ(pacer.delay_ns(70 * kVirtualMs), 10 * kMs);
}

TEST(RealTimePacer, RebaseStartsAfresh) {
    uint64_t real_ns = 0;
    RealTimePacer pacer([&] { return real_ns; });
    pacer.delay_ns(0);
    EXPECT_EQ(pacer.delay_ns(55 * kVirtualMs), 55 * kMs);
    pacer.rebase(55 * kVirtualMs);
    EXPECT_EQ(pacer.delay_ns(56 * kVirtualMs), 1 * kMs);
}

}  // namespace
}  // namespace host
